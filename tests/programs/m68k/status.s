| The status register's writers: ORI, ANDI and EORI to SR and CCR, MOVE to CCR, RTE and STOP keep
| only the bits that exist (A71F); the CCR forms keep the system byte. Each case keeps (SR, 0).
        .include "harness.inc"
        moveq   #0, %d0
        | 0: ORI to SR sets every bit that exists, trace included
        ori.w   #0xFFFF, %sr
        move.w  %sr, (%a5)+
        move.l  %d0, (%a5)+
        | 1: ANDI to SR
        andi.w  #0x2708, %sr
        move.w  %sr, (%a5)+
        move.l  %d0, (%a5)+
        | 2: EORI to CCR flips the five flags and keeps the system byte
        eori.b  #0xFF, %ccr
        move.w  %sr, (%a5)+
        move.l  %d0, (%a5)+
        | 3: ORI and ANDI to CCR
        andi.b  #0x00, %ccr
        ori.b   #0x05, %ccr
        move.w  %sr, (%a5)+
        move.l  %d0, (%a5)+
        | 4: MOVE to CCR takes bits 0-4
        move.w  #0xFFEA, %ccr
        move.w  %sr, (%a5)+
        move.l  %d0, (%a5)+
        | 5: RTE masks the status register it pops
        pea     after_rte(%pc)
        move.w  #0xFFFF, -(%a7)
        rte
after_rte:
        move.w  %sr, (%a5)+
        move.l  %d0, (%a5)+
        | STOP masks its operand too
        stop    #0xFFFF
