| ABCD, SBCD and NBCD: decimal results, carry into C and X, Z only ever cleared, V kept; register
| and -(An) forms. Each case keeps (SR, Dn). Then clock segments: ABCD register, ABCD memory.
        .include "harness.inc"
        | 0: 45 + 45 = 90 (Z on entry is cleared)
        moveq   #0x45, %d0
        moveq   #0x45, %d1
        move.w  #0x04, %ccr
        abcd    %d1, %d0
        keep    %d0
        | 1: 99 + 01 = 00 carry (Z on entry kept)
        move.l  #0x99, %d0
        moveq   #0x01, %d1
        move.w  #0x04, %ccr
        abcd    %d1, %d0
        keep    %d0
        | 2: 99 + 99 + X = 99 carry
        move.l  #0x99, %d0
        move.l  #0x99, %d1
        move.w  #0x10, %ccr
        abcd    %d1, %d0
        keep    %d0
        | 3: 12 + 34 = 46, V kept, upper bytes of the register kept
        move.l  #0xABCDEF12, %d0
        moveq   #0x34, %d1
        move.w  #0x06, %ccr
        abcd    %d1, %d0
        keep    %d0
        | 4: 10 - 01 = 09
        moveq   #0x10, %d0
        moveq   #0x01, %d1
        move.w  #0x04, %ccr
        sbcd    %d1, %d0
        keep    %d0
        | 5: 00 - 01 = 99 borrow
        moveq   #0x00, %d0
        moveq   #0x01, %d1
        move.w  #0x00, %ccr
        sbcd    %d1, %d0
        keep    %d0
        | 6: 23 - 45 - X = 77 borrow
        moveq   #0x23, %d0
        moveq   #0x45, %d1
        move.w  #0x10, %ccr
        sbcd    %d1, %d0
        keep    %d0
        | 7: 45 - 45 = 00 (Z on entry kept)
        moveq   #0x45, %d0
        moveq   #0x45, %d1
        move.w  #0x04, %ccr
        sbcd    %d1, %d0
        keep    %d0
        | 8: 0 - 01 = 99 borrow
        moveq   #0x01, %d0
        move.w  #0x00, %ccr
        nbcd    %d0
        keep    %d0
        | 9: 0 - 00 = 00, no borrow (Z kept)
        moveq   #0x00, %d0
        move.w  #0x04, %ccr
        nbcd    %d0
        keep    %d0
        | 10: 0 - 00 - X = 99 borrow
        moveq   #0x00, %d0
        move.w  #0x10, %ccr
        nbcd    %d0
        keep    %d0
        | 11: 1234 + 8766 = 0000 carry, through -(An), byte by byte; Z stays set over the chain
        lea     sum_a_end(%pc), %a0
        lea     sum_b_end(%pc), %a1
        move.w  #0x04, %ccr
        abcd    -(%a0), -(%a1)
        abcd    -(%a0), -(%a1)
        keep    %a1
        | 12: 1000 - 0001 = 0999 through -(An); Z cleared by the nonzero digits
        lea     dif_a_end(%pc), %a0
        lea     dif_b_end(%pc), %a1
        move.w  #0x04, %ccr
        sbcd    -(%a0), -(%a1)
        sbcd    -(%a0), -(%a1)
        keep    %a1
        | 13: NBCD on memory: 0 - 50 = 50 borrow
        lea     neg_byte(%pc), %a0
        move.w  #0x00, %ccr
        nbcd    (%a0)
        keep    %a0
        stop    #0x2700
        | clocks
        abcd    %d1, %d0
        stop    #0x2700
        abcd    -(%a0), -(%a1)
        stop    #0x2700
        nbcd    %d0
        stop    #0x2700

sum_a:  .word   0x8766
sum_a_end:
sum_b:  .word   0x1234
sum_b_end:
dif_a:  .word   0x0001
dif_a_end:
dif_b:  .word   0x1000
dif_b_end:
neg_byte:
        .byte   0x50, 0
