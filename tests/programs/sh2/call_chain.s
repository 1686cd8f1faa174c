! Nested calls through a small function table, a counted loop and a polling loop on RAM:
! exercises calls, returns, loops and memory in one program whose end state every mode must share.
! origin 0x06004000
        .text
        .global _start
_start:
        mov.l   stack, r15
        mov     #0, r8
        mov     #20, r9
outer:
        mov.l   fn_a_ptr, r1
        jsr     @r1
        mov     r9, r4
        add     r0, r8
        dt      r9
        bf      outer
        mov.l   flag, r2
        mov     #0, r0
        mov.l   r0, @r2
poll:
        mov.l   @r2, r0
        tst     r0, r0
        bf      poll
done:
        bra     done
        nop

fn_a:   ! r0 = fn_b(r4) * 2 + 1
        sts.l   pr, @-r15
        bsr     fn_b
        nop
        shll    r0
        add     #1, r0
        lds.l   @r15+, pr
        rts
        nop

fn_b:   ! r0 = sum of 1..r4
        mov     #0, r0
        mov     r4, r5
b_loop:
        add     r5, r0
        dt      r5
        bf      b_loop
        rts
        nop
        .align 2
stack:  .long   0x06080000
fn_a_ptr: .long fn_a
flag:   .long   0x06070000
        .align 2
