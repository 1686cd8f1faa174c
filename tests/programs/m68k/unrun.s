| Nine opcodes that are not run, each skipped by the vector-4 handler, which counts them in %d6.
        .include "harness.inc"
        move.l  #skip, 0x10.w
        moveq   #0, %d6
        .rept   9
        .word   0x4E7B, 0x0801
        .endr
        stop    #0x2700
skip:   addq.l  #1, %d6
        addq.l  #4, 2(%a7)
        rte
