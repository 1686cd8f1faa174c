! The test disc's boot area: the first 16 sectors of the data track, loaded to 0x06002000. It holds
! the disc header the start-up program reads (hardware identifier first, the first file's load
! address at byte 240) and, at offset 0xE00, the code that runs first: it jumps to the first file.

        .section .text
        .org    0x000
        .ascii  "KAVO KAVONEMBRA "          ! hardware identifier
        .org    0x010
        .ascii  "KESTRUNE PORT   "          ! maker
        .org    0x020
        .ascii  "T-000000  "                ! product number
        .org    0x02A
        .ascii  "V1.000"                    ! version
        .org    0x030
        .ascii  "20261231"                  ! release date
        .org    0x038
        .ascii  "CD-1/1  "                  ! device information
        .org    0x040
        .ascii  "JTUE      "                ! areas
        .org    0x050
        .ascii  "J               "          ! peripherals
        .org    0x060
        .ascii  "KESTRUNE PORT TEST DISC"   ! title
        .org    0x0E0
        .long   0x00001000                  ! size of the boot area's code
        .long   0
        .long   0                           ! master stack (0: the start-up program's)
        .long   0                           ! slave stack
        .org    0x0F0
        .long   0x06004000                  ! load address of the first file
        .long   0                           ! size of the first file (0: all of it)

        .org    0xE00
boot:   mov.l   first_file, r0
        jmp     @r0
        nop
        .align  2
first_file:
        .long   0x06004000

        .org    0x1000
