! The test disc's first file, loaded to 0x06004000: counts up in a word of work
! RAM forever, so a run shows that the disc booted and the program keeps running.

        .section .text
start:  mov.l   counter, r1
        mov     #0, r0
loop:   add     #1, r0
        mov.l   r0, @r1
        bra     loop
        nop
        .align  2
counter:
        .long   0x06080000
