! Dense switches as compiled code has them: the index checked against the last case (CMP/HI or
! CMP/HS, then BT, BT/S or BF to the default, or BF round a BRA to it), then a jump through a
! table: of 32-bit addresses (MOVA or a literal for the table, JMP), of 16-bit or of 8-bit offsets
! from the jump (BRAF). Each switch runs for the indices -2 to 10, so every case and both sides of
! every bound are taken; r10 mixes what each case answered in r0.
! origin 0x06004000
        .text
_start:
        mov     #-2, r8
        mov     #0, r10
        mov     #13, r11
1:      mov     r8, r4
        bsr     sw32
        nop
        add     r0, r10
        shll    r10
        mov     r8, r4
        bsr     sw16
        nop
        xor     r0, r10
        rotl    r10
        mov     r8, r4
        bsr     sw8
        nop
        add     r0, r10
        shll2   r10
        mov     r8, r4
        bsr     swlit
        nop
        xor     r0, r10
        mov     r8, r4
        bsr     swfar
        nop
        add     r0, r10
        rotr    r10
        mov     r8, r4
        bsr     swslot
        nop
        xor     r0, r10
        dt      r11
        bf/s    1b
        add     #1, r8
stop:
        bra     stop
        nop

! Cases 0..5 (CMP/HI against 5, BT to the default), a table of addresses found by MOVA.
        .align  2
sw32:   mov     #5, r1
        cmp/hi  r1, r4
        bt      9f
        mova    10f, r0
        shll2   r4
        mov.l   @(r0,r4), r1
        jmp     @r1
        nop
        .align  2
10:     .long   20f, 21f, 22f, 23f, 24f, 25f
20:     rts
        mov     #11, r0
21:     rts
        mov     #23, r0
22:     mov     #7, r0
        rts
        add     #30, r0
23:     mov     r4, r0
        rts
        add     #-3, r0
24:     rts
        mov     #-50, r0
25:     mov     #99, r0
        rts
        shll    r0
9:      rts
        mov     #-1, r0

! Cases 0..5 (CMP/HS against 6, BT to the default), 16-bit offsets from the BRAF.
        .align  2
sw16:   mov     #6, r1
        cmp/hs  r1, r4
        bt      9f
        mova    10f, r0
        add     r4, r4
        mov.w   @(r0,r4), r1
        braf    r1
        nop
11:
        .align  2
10:     .word   20f - 11b, 21f - 11b, 22f - 11b, 23f - 11b, 24f - 11b, 25f - 11b
20:     rts
        mov     #12, r0
21:     mov     #40, r0
        rts
        add     r0, r0
22:     rts
        mov     #-8, r0
23:     rts
        mov     #33, r0
24:     mov     #5, r0
        rts
        shll2   r0
25:     rts
        mov     #66, r0
9:      rts
        mov     #-2, r0

! Cases 0..4 (CMP/HS with the bound first, BF to the default), unsigned 8-bit offsets.
        .align  2
sw8:    mov     #4, r1
        cmp/hs  r4, r1
        bf      9f
        mova    10f, r0
        mov.b   @(r0,r4), r1
        extu.b  r1, r1
        braf    r1
        nop
11:
        .align  2
10:     .byte   20f - 11b, 21f - 11b, 22f - 11b, 23f - 11b, 24f - 11b
        .align  1
20:     rts
        mov     #1, r0
21:     rts
        mov     #2, r0
22:     mov     #3, r0
        rts
        shll8   r0
23:     rts
        mov     #4, r0
24:     rts
        mov     #5, r0
9:      rts
        mov     #-3, r0

! Cases 1..4 (the index less one, CMP/HI with the bound first, BF to the default), the table's
! address from a literal and added to the index before the load.
        .align  2
swlit:  add     #-1, r4
        mov     #4, r1
        cmp/hi  r4, r1
        bf      9f
        mov.l   12f, r0
        shll2   r4
        add     r0, r4
        mov.l   @r4, r1
        jmp     @r1
        nop
        .align  2
12:     .long   10f
10:     .long   20f, 21f, 22f, 23f
20:     rts
        mov     #71, r0
21:     rts
        mov     #72, r0
22:     rts
        mov     #73, r0
23:     rts
        mov     #74, r0
9:      rts
        mov     #-4, r0

! Cases 0..3, the default beyond a BRA that the bound's BF branches round.
        .align  2
swfar:  mov     #3, r1
        cmp/hi  r1, r4
        bf      1f
        bra     9f
        nop
1:      mova    10f, r0
        shll2   r4
        mov.l   @(r0,r4), r1
        jmp     @r1
        nop
        .align  2
10:     .long   20f, 21f, 22f, 23f
20:     rts
        mov     #81, r0
21:     rts
        mov     #82, r0
22:     mov     #83, r0
        rts
        shll16  r0
23:     rts
        mov     #84, r0
9:      rts
        mov     #-5, r0

! Cases 0..2, the bound's BT/S scaling the index in its slot.
        .align  2
swslot: mov     #2, r1
        cmp/hi  r1, r4
        bt/s    9f
        shll2   r4
        mova    10f, r0
        mov.l   @(r0,r4), r1
        jmp     @r1
        nop
        .align  2
10:     .long   20f, 21f, 22f
20:     rts
        mov     #91, r0
21:     rts
        mov     #92, r0
22:     rts
        mov     #93, r0
9:      rts
        mov     #-6, r0
