! Two busy loops for the machine's tests: each processor counts in high work RAM and reaches
! devices and low work RAM through the bus, so a frame changes memories, registers and devices.
! origin 0x06004000
        .text
        .global _start
_start:
        mov.l   counter_a, r1
        bra     loop
        nop
slave_entry:
        mov.l   counter_b, r1
loop:
        mov.l   @r1, r0
        add     #1, r0
        mov.l   r0, @r1
        mov.l   vcnt, r2
        mov.w   @r2, r3
        mov.l   color, r4
        mov.w   r3, @r4
        mov.l   lowram, r5
        mov.l   r0, @r5
        mov.l   vdp1, r6
        mov.w   r0, @r6
        bra     loop
        nop
        .align 2
counter_a:
        .long   0x06010000
counter_b:
        .long   0x06010004
vcnt:
        .long   0x25F8000A
color:
        .long   0x25F00000
lowram:
        .long   0x00200000
vdp1:
        .long   0x25C40000
