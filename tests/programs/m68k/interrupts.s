| Interrupt levels driven by the test: a counting main loop, a level-2 handler counting in %d2,
| a level-7 handler counting in %d7, and a STOP that waits for an interrupt. The test steps it.
        .include "harness.inc"
        move.l  #level2, 0x68.w
        move.l  #level7, 0x7C.w
        move.w  #0x2100, %sr
        moveq   #0, %d0
main:   addq.l  #1, %d0
        cmp.l   #1000000, %d0
        bne.s   main
        stop    #0x2000
        moveq   #1, %d1
        bra.s   main
level2: addq.l  #1, %d2
        rte
level7: addq.l  #1, %d7
        rte
