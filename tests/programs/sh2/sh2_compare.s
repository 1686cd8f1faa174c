! Comparisons, CMP/STR, XTRCT and DT.
! origin 0x06004000
        .text
_start:
        mov     #-1, r0
        mov     #1, r1
        cmp/gt  r0, r1          ! 1 > -1 signed
        movt    r2
        cmp/hi  r0, r1          ! 1 > 0xFFFFFFFF unsigned: no
        movt    r3
        cmp/hs  r1, r0
        movt    r4
        cmp/ge  r0, r0
        movt    r5
        cmp/pl  r0
        movt    r6
        cmp/pz  r1
        movt    r7
        mov.l   s1, r8
        mov.l   s2, r9
        cmp/str r8, r9          ! the second bytes are equal
        movt    r10
        xtrct   r8, r9
        mov     #3, r11
        dt      r11
        dt      r11
        movt    r12
        dt      r11
        movt    r13
        cmp/eq  #-1, r0
        movt    r14
done:
        bra     done
        nop
        .align 2
s1:     .long   0x12345678
s2:     .long   0xAB34CDEF
