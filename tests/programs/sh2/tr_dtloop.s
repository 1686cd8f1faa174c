! A DT/BF loop on R0, then a loop counting R2 down with ADD and CMP/PZ.
! origin 0x06004000
        .text
_start:
        nop
loop:
        dt      r0
        bf      loop
        mov     #1, r1
count:
        add     #-1, r2
        cmp/pz  r2
        bt      count
        mov     #2, r3
done:
        bra     done
        nop
