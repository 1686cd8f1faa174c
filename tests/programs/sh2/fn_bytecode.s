! A byte-code interpreter: a stack machine whose dispatch loop fetches an operation byte, bounds
! it against the last operation (any larger byte takes the default, which starts the program
! again) and jumps through a table of handler addresses; each handler goes back to the loop.
! The byte code counts 10 down to 0, mixing each value into r11, then counts a pass in r7; r9
! passes end the run (r9 = 0: about four billion of them). r14 is the machine's stack.
! origin 0x06004000
        .text
_start:
        mov.l   stack, r14
        bsr     run
        mov     #0, r11
stop:
        bra     stop
        nop

        .align  2
stack:  .long   0x06080000

run:    mova    code, r0
        mov     r0, r12
        mov     r0, r8
next:   mov.b   @r8+, r4
        extu.b  r4, r4
        mov     #7, r1
        cmp/hi  r1, r4
        bt      restart
        mova    table, r0
        shll2   r4
        mov.l   @(r0,r4), r1
        jmp     @r1
        nop
        .align  2
table:  .long   op_push, op_add, op_drop, op_dup, op_jnz, op_mix, op_count, op_sub

op_push:
        mov.b   @r8+, r2
        bra     next
        mov.l   r2, @-r14
op_add:
        mov.l   @r14+, r2
        mov.l   @r14, r3
        add     r2, r3
        bra     next
        mov.l   r3, @r14
op_sub:
        mov.l   @r14+, r2
        mov.l   @r14, r3
        sub     r2, r3
        bra     next
        mov.l   r3, @r14
op_drop:
        bra     next
        add     #4, r14
op_dup:
        mov.l   @r14, r2
        bra     next
        mov.l   r2, @-r14
op_jnz:
        mov.l   @r14+, r2
        mov.b   @r8+, r3
        tst     r2, r2
        bt      next
        bra     next
        add     r3, r8
op_mix:
        mov.l   @r14, r2
        xor     r2, r11
        bra     next
        rotl    r11
op_count:
        add     #1, r7
        dt      r9
        bf      next
        rts
        nop
restart:
        bra     next
        mov     r12, r8

        .align  2
code:   .byte   0, 10
1:      .byte   0, -1, 1, 3, 5, 4
        .byte   1b - 2f
2:      .byte   0, 3, 0, 5, 7, 2, 2, 6, 255
