! One read of sound RAM through the cache-through mirror.
! origin 0x06004000
        .text
_start:
        mov.l   addr, r1
        mov.w   @r1, r2
done:
        bra     done
        nop
        .align 2
addr:   .long   0x25A00000
