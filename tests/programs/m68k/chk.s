| CHK: bounds on the register's low word, the trap's N, the other flags kept, the frame's PC after
| the instruction. The handler keeps (SR in the handler, pushed PC); after each trap the main
| line keeps (SR, address after the CHK). Then clock segments, through the vector's stub.
        .include "harness.inc"
        move.l  #bound_trap, 0x18.w
        | 0: 5 within 0..10: no trap, flags kept
        moveq   #5, %d0
        moveq   #10, %d1
        move.w  #0x1F, %ccr
        chk.w   %d1, %d0
        keep    %d0
        | 1: 10 within 0..10 (the bound is inclusive); the upper word is ignored
        move.l  #0x7FFF000A, %d0
        move.w  #0x00, %ccr
        chk.w   %d1, %d0
        keep    %d0
        | 2, 3: -1 traps with N set, other flags kept
        move.l  #0x0000FFFF, %d0
        lea     after_negative(%pc), %a4
        move.w  #0x17, %ccr
        chk.w   %d1, %d0
after_negative:
        keep    %a4
        | 4, 5: 11 above 10 traps with N clear
        moveq   #11, %d0
        lea     after_above(%pc), %a4
        move.w  #0x0F, %ccr
        chk.w   %d1, %d0
after_above:
        keep    %a4
        | 6, 7: a negative bound: 3 is above -5
        moveq   #3, %d0
        moveq   #-5, %d1
        lea     after_negative_bound(%pc), %a4
        move.w  #0x00, %ccr
        chk.w   %d1, %d0
after_negative_bound:
        keep    %a4
        | 8: bound from memory
        moveq   #7, %d0
        lea     bound(%pc), %a0
        chk.w   (%a0), %d0
        keep    %d0
        stop    #0x2700
        | clock segments
        moveq   #5, %d0
        chk.w   (%a0), %d0
        stop    #0x2700
        move.l  #0x18, %a1
        move.l  #stubs + 4 * 12, (%a1)
        moveq   #20, %d0
        chk.w   (%a0), %d0
        nop
        stop    #0x2700
bound_trap:
        keep    2(%a7)
        rte
bound:  .word   10
