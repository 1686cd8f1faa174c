| MULU, MULS, DIVU and DIVS: results, flags (X always kept), the overflow cases that keep the
| register, then clock segments, then division by zero through its vector.
        .include "harness.inc"
        | 0: MULU ffff * ffff = fffe0001 (all flags set on entry: X kept, C and V cleared)
        move.l  #0x1234FFFF, %d0
        move.l  #0xFFFF, %d1
        move.w  #0x1F, %ccr
        mulu.w  %d1, %d0
        keep    %d0
        | 1: MULU by 0
        move.l  #0x5678, %d0
        moveq   #0, %d1
        mulu.w  %d1, %d0
        keep    %d0
        | 2: MULS -1 * 5555 = ffffaaab
        move.l  #0xFFFF, %d0
        move.l  #0x5555, %d1
        muls.w  %d1, %d0
        keep    %d0
        | 3: MULS 8000 * 8000 = 40000000
        move.l  #0x8000, %d0
        move.l  #0x8000, %d1
        muls.w  %d1, %d0
        keep    %d0
        | 4: DIVU 00010000 / 1 overflows: V and N set, register kept, X kept
        move.l  #0x00010000, %d0
        moveq   #1, %d1
        move.w  #0x1F, %ccr
        divu.w  %d1, %d0
        keep    %d0
        | 5: DIVU 100 / 7 = 14 remainder 2
        moveq   #100, %d0
        moveq   #7, %d1
        divu.w  %d1, %d0
        keep    %d0
        | 6: DIVU 5 / 7 = 0 remainder 5: Z
        moveq   #5, %d0
        moveq   #7, %d1
        divu.w  %d1, %d0
        keep    %d0
        | 7: DIVU 00010000 / 2 = 8000: N from the quotient
        move.l  #0x00010000, %d0
        moveq   #2, %d1
        divu.w  %d1, %d0
        keep    %d0
        | 8: DIVS -100 / 7 = -14 remainder -2
        moveq   #-100, %d0
        moveq   #7, %d1
        divs.w  %d1, %d0
        keep    %d0
        | 9: DIVS 80000000 / -32768 passes the first test and overflows on the quotient
        move.l  #0x80000000, %d0
        move.l  #0x8000, %d1
        divs.w  %d1, %d0
        keep    %d0
        | 10: DIVS 00010000 / 1 overflows on the first test
        move.l  #0x00010000, %d0
        moveq   #1, %d1
        divs.w  %d1, %d0
        keep    %d0
        | 11: DIVS 7fff / 1 = 7fff
        move.l  #0x7FFF, %d0
        moveq   #1, %d1
        divs.w  %d1, %d0
        keep    %d0
        | 12: DIVS 5 / -7 = 0 remainder 5: Z
        moveq   #5, %d0
        moveq   #-7, %d1
        divs.w  %d1, %d0
        keep    %d0
        | 13: DIVS ffff8000 / 1 = -32768: N
        move.l  #0xFFFF8000, %d0
        moveq   #1, %d1
        divs.w  %d1, %d0
        keep    %d0
        | 14: DIVS -7 / 2 = -3 remainder -1 (truncating)
        moveq   #-7, %d0
        moveq   #2, %d1
        divs.w  %d1, %d0
        keep    %d0
        stop    #0x2700
        | clock segments
        move.l  #0xFFFF, %d1
        mulu.w  %d1, %d0
        stop    #0x2700
        move.l  #0x5555, %d1
        muls.w  %d1, %d0
        stop    #0x2700
        lea     one(%pc), %a0
        mulu.w  (%a0), %d0
        stop    #0x2700
        moveq   #100, %d0
        moveq   #7, %d1
        divu.w  %d1, %d0
        stop    #0x2700
        divs.w  %d1, %d0
        stop    #0x2700
        divu.w  (%a0), %d0
        stop    #0x2700
        | division by zero: the handler keeps (SR at entry, pushed PC); the PC pushed is the address
        | after the instruction (kept from %a4 after the return)
        move.l  #zero_divide, 0x14.w
        moveq   #0, %d1
        lea     after_divide(%pc), %a4
        move.w  #0x1F, %ccr
        divu.w  %d1, %d0
after_divide:
        keep    %a4
        stop    #0x2700
zero_divide:
        keep    2(%a7)
        rte
one:    .word   1
