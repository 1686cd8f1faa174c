| Integer arithmetic flags: ADD, SUB, CMP, NEG, NEGX, ADDX and SUBX chains (Z only cleared),
| ADDQ and SUBQ to An (no flags), CMPA with a word source. Each case keeps (SR, result).
        .include "harness.inc"
        | 0: ADD.B 7f + 01 = 80: V N
        moveq   #0x7F, %d0
        moveq   #1, %d1
        add.b   %d1, %d0
        keep    %d0
        | 1: ADD.W ffff + 0001 = 0000: X Z C
        move.l  #0xFFFF, %d0
        add.w   %d1, %d0
        keep    %d0
        | 2: SUB.L 0 - 1 = ffffffff: X N C
        moveq   #0, %d0
        sub.l   %d1, %d0
        keep    %d0
        | 3: SUB.B 80 - 01 = 7f: V
        move.l  #0x80, %d0
        sub.b   %d1, %d0
        keep    %d0
        | 4: CMP.W leaves X and the register
        move.w  #0x10, %ccr
        moveq   #5, %d0
        moveq   #6, %d2
        cmp.w   %d2, %d0
        keep    %d0
        | 5: NEG.L 80000000 = 80000000: X N V C
        move.l  #0x80000000, %d0
        neg.l   %d0
        keep    %d0
        | 6: NEG.B 0 = 0: Z, no carry
        moveq   #0, %d0
        neg.b   %d0
        keep    %d0
        | 7: NEGX.B 0 with X = ff: X N C, Z (set on entry) cleared
        moveq   #0, %d0
        move.w  #0x14, %ccr
        negx.b  %d0
        keep    %d0
        | 8: a 64-bit ADDX chain 00000000ffffffff + 1: Z set on entry, cleared by the high long
        moveq   #-1, %d0
        moveq   #0, %d1
        moveq   #1, %d2
        moveq   #0, %d3
        move.w  #0x04, %ccr
        addx.l  %d2, %d0
        addx.l  %d3, %d1
        keep    %d1
        | 9: SUBX chain 0 - 0 with Z set on entry: Z kept
        moveq   #0, %d0
        moveq   #0, %d1
        move.w  #0x04, %ccr
        subx.l  %d1, %d0
        keep    %d0
        | 10: SUBX.W memory -(An)
        lea     words_end(%pc), %a0
        lea     words_end(%pc), %a1
        subq.l  #2, %a1
        move.w  #0x00, %ccr
        subx.w  -(%a0), -(%a1)
        keep    (%a1)
        | 11: ADDQ to An: all 32 bits, no flags
        move.l  #0x0000FFFF, %a2
        move.w  #0x1F, %ccr
        addq.w  #1, %a2
        keep    %a2
        | 12: SUBQ to An
        subq.l  #8, %a2
        keep    %a2
        | 13: CMPA.W sign-extends its source: ffff8000 equals 8000
        move.l  #0xFFFF8000, %a3
        cmpa.w  #0x8000, %a3
        keep    %a3
        | 14: EOR.L, 15: AND.W to memory, 16: OR.B
        move.l  #0xF0F0F0F0, %d0
        move.l  #0xFFFF0000, %d1
        eor.l   %d1, %d0
        keep    %d0
        lea     words(%pc), %a0
        move.w  #0x8001, %d2
        and.w   %d2, (%a0)
        keep    (%a0)
        moveq   #0, %d3
        or.b    #0, %d3
        keep    %d3
        | 17: ADDI.W and 18: SUBI.L
        move.l  #0x7FFF, %d0
        addi.w  #1, %d0
        keep    %d0
        moveq   #3, %d0
        subi.l  #5, %d0
        keep    %d0
        | 19: EXT.W, 20: EXT.L, 21: SWAP
        move.l  #0x12345680, %d0
        ext.w   %d0
        keep    %d0
        ext.l   %d0
        keep    %d0
        move.l  #0x12348765, %d0
        swap    %d0
        keep    %d0
        | 22: Scc: SEQ with Z, 23: SNE with Z
        move.w  #0x04, %ccr
        seq     %d4
        keep    %d4
        move.w  #0x04, %ccr
        sne     %d4
        keep    %d4
        | 24: DBF counts down and ends at ffff after n+1 passes
        moveq   #0, %d5
        moveq   #3, %d6
loop:   addq.w  #1, %d5
        dbf     %d6, loop
        keep    %d5
        keep    %d6
        | 25: LINK and UNLK
        move.l  #0xAAAA5555, %a6
        link    %a6, #-8
        keep    %a7
        move.l  %a6, %d0
        unlk    %a6
        keep    %a6
        keep    %d0
        | 28: BTST, BSET, BCLR, BCHG
        moveq   #0, %d0
        bset    #31, %d0
        keep    %d0
        btst    #31, %d0
        keep    %d0
        moveq   #9, %d1
        bchg    %d1, %d0
        keep    %d0
        lea     words(%pc), %a0
        bclr    #7, (%a0)
        keep    (%a0)
        | 33: MOVE to and from USP in supervisor mode
        move.l  #0x00012340, %a1
        move.l  %a1, %usp
        move.l  %usp, %a2
        keep    %a2
        | 34, 35: EXG of a data and an address register
        move.l  #0x11112222, %d0
        move.l  #0x33334444, %a3
        exg     %d0, %a3
        keep    %d0
        keep    %a3
        | 36: ST and SF on memory bytes
        lea     bytes(%pc), %a0
        st      (%a0)+
        sf      (%a0)
        keep    -1(%a0)
        | 37: NEGX.L on memory with X set, 38: NOT.W on memory
        lea     long(%pc), %a0
        move.w  #0x10, %ccr
        negx.l  (%a0)
        keep    (%a0)
        not.w   (%a0)
        keep    (%a0)
        stop    #0x2700
bytes:  .word   0x5555, 0x5555
long:   .long   0x00000001
words:  .word   0x1234, 0x0001
words_end:
