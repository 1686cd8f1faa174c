| An endless loop of everyday sound-driver work for the interpreter benchmark: register moves and
| arithmetic, reads and writes through (An), d16(An) and (An)+, a shift, compares and branches.
        .include "harness.inc"
outer:  lea     0x6000.w, %a0
        move.w  #255, %d7
inner:  move.l  (%a0), %d0
        add.w   %d1, %d0
        move.w  %d0, 4(%a0)
        addq.l  #1, %d1
        lsr.w   #2, %d0
        andi.b  #0x3F, %d0
        cmpi.b  #0x20, %d0
        bcs.s   1f
        move.b  %d0, (%a0)+
1:      move.l  %d1, %d2
        swap    %d2
        tst.w   %d2
        bne.s   2f
        addq.w  #1, %d3
2:      dbf     %d7, inner
        bra.s   outer
