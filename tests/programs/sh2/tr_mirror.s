! Entered through the cache-through mirror: literals and branch targets stay within it.
! origin 0x06004000
        .text
_start:
        mov.l   target, r0
        jmp     @r0
        nop
        nop
        .align 2
target: .long   mirrored + 0x20000000
mirrored:
        mov.l   lit, r1
        mova    lit, r0
        mov     r0, r2
        bra     next
        nop
next:
        mov     #1, r3
        mov.l   done_at, r0
        jmp     @r0
        nop
        .align 2
lit:    .long   0x12345678
done_at: .long  done
done:
        bra     done
        nop
