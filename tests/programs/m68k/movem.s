| MOVEM: the pre-decrement form's order and its stored An, word loads sign-extended into whole
| registers, the post-increment form's final An, displacement forms, flags untouched.
| Then clock segments.
        .include "harness.inc"
        move.l  #0x11111111, %d0
        move.l  #0x22222222, %d1
        move.l  #0x33333333, %d2
        move.l  #0x44444444, %d3
        move.l  #0xA0A0A0A0, %a0
        move.l  #0xA1A1A1A1, %a1
        move.w  #0x1F, %ccr
        | 0: six longs below 0x6000, D0 at the lowest address; flags kept
        lea     0x6000.w, %a7
        movem.l %d0-%d3/%a0-%a1, -(%a7)
        keep    %a7
        | 1: the pre-decrement register itself is stored with its value from before
        lea     0x5000.w, %a2
        movem.l %d0/%a2, -(%a2)
        keep    %a2
        | 2: words to registers, sign-extended, through (An)+
        lea     words(%pc), %a0
        movem.w (%a0)+, %d4-%d5/%a3
        keep    %a0
        keep    %d4
        keep    %d5
        keep    %a3
        | 3: (An)+ with An in the list leaves An at the final address
        lea     longs(%pc), %a0
        movem.l (%a0)+, %d6/%a0
        keep    %a0
        keep    %d6
        | 4: to d16(An) and back through d8(An,Xn)
        lea     0x5800.w, %a1
        move.l  #0xCAFEF00D, %d6
        move.l  #0x0BADBEEF, %d7
        movem.l %d6-%d7, 16(%a1)
        moveq   #8, %d0
        movem.l 8(%a1,%d0.w), %a4/%a6
        keep    %a4
        keep    %a6
        lea     0x8000.w, %a7
        stop    #0x2700
        | clock segments
        lea     0x6000.w, %a7
        movem.l %d0-%d3/%a0-%a1, -(%a7)
        stop    #0x2700
        lea     words(%pc), %a0
        movem.w (%a0)+, %d4-%d5/%a3
        stop    #0x2700
        lea     longs(%pc), %a0
        movem.l (%a0), %d4-%d5
        stop    #0x2700
        movem.l %d6-%d7, 16(%a1)
        stop    #0x2700
        movem.w %d0, 0x5900.l
        stop    #0x2700
        lea     0x8000.w, %a7
        stop    #0x2700
words:  .word   0x8000, 0x1234, 0xFFFF
longs:  .long   0x76543210, 0x0000ABCD
