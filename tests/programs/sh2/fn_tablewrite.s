! A switch whose table is rewritten while the program runs: each round calls it for the indices
! 0 to 3 and mixes what it answered into r10. After the first round entry 1 is pointed at case 3
! (a target the table held before), after the second entry 2 at `other`, which no table entry
! named before; the fourth round runs over the table as it was written then.
! origin 0x06004000
        .text
_start:
        mov     #0, r10
        mov     #4, r11
1:      mov     #0, r8
2:      mov     r8, r4
        bsr     sw
        nop
        add     r0, r10
        rotl    r10
        add     #1, r8
        mov     #3, r1
        cmp/hi  r1, r8
        bf      2b
        mov     r11, r0
        cmp/eq  #4, r0
        bf      3f
        mov.l   case3, r1
        mov.l   entry1, r2
        mov.l   r1, @r2
3:      cmp/eq  #3, r0
        bf      4f
        mov.l   otherp, r1
        mov.l   entry2, r2
        mov.l   r1, @r2
4:      dt      r11
        bf      1b
stop:
        bra     stop
        nop

        .align  2
case3:  .long   23f
otherp: .long   other
entry1: .long   10f + 4
entry2: .long   10f + 8

sw:     mova    10f, r0
        mov     #4, r1
        cmp/hs  r1, r4
        bt      9f
        shll2   r4
        mov.l   @(r0,r4), r1
        jmp     @r1
        nop
        .align  2
10:     .long   20f, 21f, 22f, 23f
20:     rts
        mov     #10, r0
21:     rts
        mov     #21, r0
22:     rts
        mov     #32, r0
23:     rts
        mov     #43, r0
9:      rts
        mov     #-1, r0
other:  mov     #54, r0
        rts
        add     r4, r0
