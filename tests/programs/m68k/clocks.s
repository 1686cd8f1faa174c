| One instruction before each STOP: the test reads that instruction's clocks.
        .include "harness.inc"
        lea     0x6000.w, %a0
        | MOVE: 4 + source ea + destination ea
        move.l  (%a0)+, 4(%a0)
        stop    #0x2700
        move.w  #1, 0x6000.l
        stop    #0x2700
        movea.l (%a0), %a1
        stop    #0x2700
        | ADDQ.B to memory takes 4 more than SUBQ.B
        addq.b  #1, (%a0)
        stop    #0x2700
        subq.b  #1, (%a0)
        stop    #0x2700
        | ADDX.B and SUBX.B between registers
        addx.b  %d1, %d0
        stop    #0x2700
        subx.b  %d1, %d0
        stop    #0x2700
        | Bcc: not taken with a byte and a word displacement, taken
        bra.s   1f
near:   stop    #0x2700
1:      move.w  #0x04, %ccr
        bne.s   near
        stop    #0x2700
        move.w  #0x04, %ccr
        bne.w   never
        stop    #0x2700
        move.w  #0x04, %ccr
        beq.s   3f
        nop
3:      stop    #0x2700
        | DBcc: condition holds, branches, runs out
        move.w  #0x04, %ccr
        dbeq    %d0, 4f
4:      stop    #0x2700
        moveq   #1, %d0
        dbf     %d0, 5f
5:      stop    #0x2700
        dbf     %d0, 6f
6:      stop    #0x2700
        | BSR, RTS, JSR, JMP, LEA, PEA
        bsr.w   subroutine
        stop    #0x2700
        jsr     subroutine(%pc)
        stop    #0x2700
        jmp     (9f).l
9:      stop    #0x2700
        lea     8(%a0,%d0.w), %a1
        stop    #0x2700
        pea     (%a0)
        stop    #0x2700
        addq.l  #4, %a7
        | Scc on a register, false and true; CLR.L, NOT.B on memory
        move.w  #0x00, %ccr
        seq     %d0
        stop    #0x2700
        move.w  #0x04, %ccr
        seq     %d0
        stop    #0x2700
        clr.l   %d0
        stop    #0x2700
        not.b   (%a0)
        stop    #0x2700
        | ADDA.W, ADDA.L, CMPA.W, CMPA.L, CMPM.L, CMPI.L on a register
        adda.w  %d0, %a0
        stop    #0x2700
        adda.l  %d0, %a0
        stop    #0x2700
        cmpa.w  (%a0), %a0
        stop    #0x2700
        cmpa.l  (%a0), %a0
        stop    #0x2700
        cmpm.l  (%a0)+, (%a1)+
        stop    #0x2700
        cmpi.l  #1, %d0
        stop    #0x2700
        | ORI.B to CCR, MOVE to SR, MOVE from SR to memory, EXG, RESET, TAS on memory
        ori.b   #0, %ccr
        stop    #0x2700
        move.w  #0x2700, %sr
        stop    #0x2700
        move.w  %sr, (%a0)
        stop    #0x2700
        exg     %d0, %a0
        stop    #0x2700
        exg     %d0, %a0
        reset
        stop    #0x2700
        tas     (%a0)
        stop    #0x2700
        | BSET on a register with an immediate and a register bit number; BTST on memory
        bset    #3, %d0
        stop    #0x2700
        bset    %d1, %d0
        stop    #0x2700
        btst    #3, (%a0)
        stop    #0x2700
        | ADD.L to a register from memory; AND.W to memory; EOR.L between registers
        add.l   (%a0), %d0
        stop    #0x2700
        and.w   %d0, (%a0)
        stop    #0x2700
        eor.l   %d0, %d1
        stop    #0x2700
never:  stop    #0x2700
subroutine:
        stop    #0x2700
        rts
