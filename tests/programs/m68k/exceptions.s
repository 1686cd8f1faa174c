| Exceptions through the vector stubs, which stop with the frame on the stack: each segment ends
| at a stub (the test reads the vector, the frame and the clocks) and the next one starts after
| the stub's RTE. Unrun opcodes go to handlers that skip the opcode, so the test sees them stop
| there too.
        .include "harness.inc"
        move.l  #skip_4, 0x10.w
        move.l  #skip_a, 0x28.w
        move.l  #skip_f, 0x2C.w
        | TRAP #3: vector 35, PC after the opcode (in %a4)
        lea     after_trap(%pc), %a4
        move.w  #0x2315, %sr
        trap    #3
after_trap:
        | TRAPV without V: nothing; with V: vector 7
        move.w  #0x00, %ccr
        trapv
        lea     after_trapv(%pc), %a4
        move.w  #0x02, %ccr
        trapv
after_trapv:
        | an opcode of line A: vector 10, the opcode's own address
        lea     line_a(%pc), %a4
line_a: .word   0xA123
        | line F: vector 11
        lea     line_f(%pc), %a4
line_f: .word   0xF000
        | MOVE from CCR is not run: vector 4
        lea     from_ccr(%pc), %a4
from_ccr:
        .word   0x42C0
        | 4AFC runs as TAS of an immediate byte: one extension word, N and Z from it, nothing stored
        move.w  #0x13, %ccr
        .word   0x4AFC, 0x0080
        keep    %d0
        | from user mode, an exception changes to the supervisor stack; RTE changes back
        move.l  #0x5000, %a0
        move.l  %a0, %usp
        move.w  #0x0000, %sr
        keep    %a7
        trap    #0
        keep    %a7
        | MOVE to SR runs in user mode: back to supervisor
        move.w  #0x2700, %sr
        keep    %a7
        | RTR takes the flags from the stack and keeps the system byte
        pea     after_rtr(%pc)
        move.w  #0xFF1B, -(%a7)
        move.w  #0x2000, %sr
        rtr
after_rtr:
        keep    %a7
        stop    #0x2700

skip_4: move.w  #4, 0x7F00.w
        bra.s   skip
skip_a: move.w  #10, 0x7F00.w
        bra.s   skip
skip_f: move.w  #11, 0x7F00.w
skip:   stop    #0x2700
        addq.l  #2, 2(%a7)
        rte
