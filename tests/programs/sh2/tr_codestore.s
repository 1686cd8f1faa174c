! A store into a line that holds translated code; the running block goes on with its own code.
! origin 0x06004000
        .text
_start:
        mova    victim, r0
        mov     r0, r1
        mov.l   newcode, r3
        mov.l   r3, @r1
        mov     #5, r4
        add     #1, r4
        bra     done
        nop
done:
        bra     done
        nop
        .align 2
newcode: .long  0x00090009
victim: .long   0x7401000B
