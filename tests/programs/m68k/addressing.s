| Effective addresses: byte steps through A7, indexes by word and long, data and address index
| registers, PC-relative bases, absolute words sign-extended, 24-bit wrap, words at odd
| addresses. Each case keeps (SR, result).
        .include "harness.inc"
        | 0, 1: a byte pushed on A7 moves it by 2, and popped by 2
        moveq   #0x5A, %d0
        move.b  %d0, -(%a7)
        keep    %a7
        move.b  (%a7)+, %d1
        keep    %a7
        | 2: through another address register a byte moves it by 1
        lea     0x6010.w, %a0
        move.b  %d0, -(%a0)
        keep    %a0
        | 3: d8(An,Dn.w): the index's low word, sign-extended
        lea     table(%pc), %a0
        move.l  #0x12340002, %d1
        move.b  -1(%a0,%d1.w), %d2
        keep    %d2
        | 4: d8(An,Dn.l) with a negative long index
        lea     table_end(%pc), %a1
        moveq   #-4, %d1
        move.b  1(%a1,%d1.l), %d2
        keep    %d2
        | 5: d8(An,An.w)
        move.w  #3, %a2
        move.b  0(%a0,%a2.w), %d2
        keep    %d2
        | 6: d16(PC) and 7: d8(PC,Dn.w)
        move.l  table(%pc), %d3
        keep    %d3
        moveq   #4, %d1
        move.w  table(%pc,%d1.w), %d3
        keep    %d3
        | 8: abs.W is sign-extended: ffff8000 reaches ff8000
        move.l  #0xFEEDFACE, %d4
        move.l  %d4, 0x8000.w
        move.l  0xFF8000, %d5
        keep    %d5
        | 9: addresses wrap to 24 bits
        move.l  0x01FF8000, %d5
        keep    %d5
        | 10: a word at an odd address is the word below; 11: a long at an odd address
        move.w  #0x1234, 0x6020.w
        move.w  #0x5678, 0x6022.w
        move.w  0x6021.w, %d6
        keep    %d6
        move.l  0x6021.w, %d6
        keep    %d6
        | 12: a word store at an odd address writes the word below
        move.w  #0xABCD, 0x6025.w
        move.l  0x6024.w, %d6
        keep    %d6
        | 13: MOVEA.W sign-extends; ADDA.W too
        movea.w #0x8000, %a3
        adda.w  #0xFFFF, %a3
        keep    %a3
        | 14: a store to an immediate is dropped (ORI.L #1 with destination #5)
        move.w  #0x00, %ccr
        .word   0x00BC, 0x0000, 0x0001, 0x0000, 0x0004
        keep    %d0
        stop    #0x2700
table:  .byte   0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17
table_end:
