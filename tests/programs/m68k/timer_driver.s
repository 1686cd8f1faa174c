| A sound driver's idle loop: the sound chip's timer A raises interrupt level 3 every 256 samples;
| the handler counts in %d2 and acknowledges it, and the driver waits in STOP in between.
        .include "harness.inc"
        move.l  #timer, 0x6C.w
        lea     0x100000, %a0
        move.w  #0x0040, 0x424(%a0)
        move.w  #0x0040, 0x426(%a0)
        move.w  #0x00FF, 0x418(%a0)
        move.w  #0x0040, 0x41E(%a0)
        move.w  #0x2000, %sr
idle:   stop    #0x2000
        addq.l  #1, %d3
        bra.s   idle
timer:  addq.l  #1, %d2
        move.w  #0x0040, 0x422(%a0)
        rte
