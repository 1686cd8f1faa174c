! Sums 1..10 into r0 and stops on a self-jump: proves the SH-2 assembly pipeline.
! origin 0x06004000
        .text
        .global _start
_start:
        mov     #0, r0
        mov     #10, r1
loop:
        add     r1, r0
        dt      r1
        bf      loop
done:
        bra     done
        nop
        .align 2
value:  .long   0x12345678
