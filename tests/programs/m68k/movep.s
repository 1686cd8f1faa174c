| MOVEP: words and longs to and from every other byte, at an odd address, leaving the bytes
| between untouched and a word load keeping the register's upper half. Then clock segments.
        .include "harness.inc"
        lea     0x6001.w, %a0
        moveq   #-1, %d3
        move.l  %d3, 0x6000.w
        move.l  %d3, 0x6004.w
        move.l  %d3, 0x6008.w
        move.l  #0x11223344, %d0
        movep.l %d0, 0(%a0)
        move.w  #0x5566, %d0
        movep.w %d0, 8(%a0)
        movep.l 0(%a0), %d1
        keep    %d1
        move.l  #0xAAAAAAAA, %d2
        movep.w 2(%a0), %d2
        keep    %d2
        stop    #0x2700
        movep.w %d0, 8(%a0)
        stop    #0x2700
        movep.l 0(%a0), %d1
        stop    #0x2700
