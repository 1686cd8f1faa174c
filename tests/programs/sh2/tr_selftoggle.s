! A loop that only computes in registers and branches back to its start, for good, its registers
! the same every second pass: R0 flips between two values, so every other pass finds the processor
! as the idle test last saw it.
! origin 0x06004000
        .text
_start:
loop:
        xor     #1, r0
        bra     loop
        nop
