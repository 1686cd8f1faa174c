| Shifts and rotates on registers (immediate and register counts, counts of 0 and above the
| operand size) and on memory words. Each case keeps (SR, Dn). Then clock segments.
        .include "harness.inc"
        | 0: ASL.B #1 40 -> 80, V from the sign change
        moveq   #0x40, %d0
        move.w  #0, %ccr
        asl.b   #1, %d0
        keep    %d0
        | 1: ASL.B #2 c0 -> 00, C and X from the last bit out, V
        move.l  #0xC0, %d0
        asl.b   #2, %d0
        keep    %d0
        | 2: ASR.W #1 8001 -> c000
        move.l  #0x8001, %d0
        asr.w   #1, %d0
        keep    %d0
        | 3: LSR.L #1 1 -> 0
        moveq   #1, %d0
        lsr.l   #1, %d0
        keep    %d0
        | 4: LSL.L by 33 -> 0, nothing left to carry
        moveq   #-1, %d0
        moveq   #33, %d1
        lsl.l   %d1, %d0
        keep    %d0
        | 5: LSL.L by 32: bit 0 is the last bit out
        moveq   #1, %d0
        moveq   #32, %d1
        lsl.l   %d1, %d0
        keep    %d0
        | 6: a register count of 64 is 0: C cleared, X kept
        move.l  #0x80000000, %d0
        moveq   #64, %d1
        move.w  #0x1F, %ccr
        lsr.l   %d1, %d0
        keep    %d0
        | 7: ROXL by 0 sets C to X
        moveq   #1, %d0
        moveq   #0, %d1
        move.w  #0x10, %ccr
        roxl.w  %d1, %d0
        keep    %d0
        | 8: ROXR.B #1 01 with X -> 80, C and X from bit 0
        moveq   #1, %d0
        move.w  #0x10, %ccr
        roxr.b  #1, %d0
        keep    %d0
        | 9: ROL.B #1 81 -> 03, X not touched
        move.l  #0x81, %d0
        move.w  #0, %ccr
        rol.b   #1, %d0
        keep    %d0
        | 10: ROR.L #8 12345678 -> 78123456, X kept
        move.l  #0x12345678, %d0
        move.w  #0x10, %ccr
        ror.l   #8, %d0
        keep    %d0
        | 11: ASR.B #8 80 -> ff
        move.l  #0x80, %d0
        asr.b   #8, %d0
        keep    %d0
        | 12: ROXL.L by 33 goes once round the 33-bit ring
        moveq   #1, %d0
        moveq   #33, %d1
        move.w  #0, %ccr
        roxl.l  %d1, %d0
        keep    %d0
        | 13: ASL.L by 40 of 1: V (the sign changed on the way), C clear
        moveq   #1, %d0
        moveq   #40, %d1
        asl.l   %d1, %d0
        keep    %d0
        | 14: LSR.B keeps the register's upper bytes
        move.l  #0x12345681, %d0
        lsr.b   #1, %d0
        keep    %d0
        | 15: ASL.W on memory by one: 4000 -> 8000, V
        lea     word(%pc), %a0
        move.w  #0x4000, (%a0)
        asl.w   (%a0)
        keep    (%a0)
        | 16: ROR.W on memory: 0001 -> 8000, C
        move.w  #0x0001, (%a0)
        ror.w   (%a0)
        keep    (%a0)
        | 17: ROXR.W by 17 on a word of 1 with X clear: back round the 17-bit ring
        moveq   #1, %d0
        moveq   #17, %d1
        move.w  #0, %ccr
        roxr.w  %d1, %d0
        keep    %d0
        stop    #0x2700
        | clock segments
        lsl.l   #8, %d0
        stop    #0x2700
        lsr.w   #3, %d0
        stop    #0x2700
        moveq   #63, %d1
        asl.b   %d1, %d0
        stop    #0x2700
        lsr.w   (%a0)
        stop    #0x2700
        roxl.w  word.l
        stop    #0x2700
word:   .word   0
        .word   0
