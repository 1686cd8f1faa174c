! The test disc's first file, loaded to 0x06004000. It sets up a small scene for the video
! processors - two scroll layers, a back screen, and VDP1 polygons, sprites and lines drawn at
! every frame change - then counts up in a word of work RAM forever, so a run shows that the disc
! booted, that the scene is in place and that the program keeps running.

        .section .text
start:  mov.l   fills, r1
fill_next:                          ! records: address, value, count, step added per word
        mov.l   @r1+, r2
        tst     r2, r2
        bt      copies_start
        mov.l   @r1+, r3
        mov.l   @r1+, r4
        mov.l   @r1+, r5
fill_word:
        mov.w   r3, @r2
        add     #2, r2
        add     r5, r3
        dt      r4
        bf      fill_word
        bra     fill_next
        nop
copies_start:
        mov.l   copies, r1
copy_next:                          ! records: address, word count, the words (long-aligned)
        mov.l   @r1+, r2
        tst     r2, r2
        bt      scene_done
        mov.l   @r1+, r4
copy_word:
        mov.w   @r1+, r3
        mov.w   r3, @r2
        add     #2, r2
        dt      r4
        bf      copy_word
        mov     r1, r0              ! step over the pad word of an odd count
        tst     #2, r0
        bt      copy_next
        bra     copy_next
        add     #2, r1
scene_done:
        mov.l   counter, r1
        mov     #0, r0
loop:   add     #1, r0
        mov.l   r0, @r1
        bra     loop
        nop
        .align  2
counter:
        .long   0x06080000
fills:  .long   fill_table
copies: .long   copy_table

        .macro  FILL addr, value, count, step=0
        .long   \addr, \value, \count, \step
        .endm
        .macro  REG index, value        ! one VDP2 register by word index
        .long   0x05F80000 + 2 * \index, \value, 1, 0
        .endm

        .align  2
fill_table:
        ! Colour RAM (mode 0): palette 1 a yellow ring, palette 2 purple; the back screen.
        FILL    0x05F00000 + 2 * 0x12, 0x03FF, 1
        FILL    0x05F00000 + 2 * 0x23, 0x4010, 1
        FILL    0x05E7FFFE, 0x2884, 1
        ! Characters 0x400 (a ring, its inside see-through) and 0x401 (solid) at 0x8000.
        FILL    0x05E08000, 0x2222, 2
        FILL    0x05E08004, 0x2000, 1
        FILL    0x05E08006, 0x0002, 1
        FILL    0x05E08008, 0x2000, 1
        FILL    0x05E0800A, 0x0002, 1
        FILL    0x05E0800C, 0x2000, 1
        FILL    0x05E0800E, 0x0002, 1
        FILL    0x05E08010, 0x2000, 1
        FILL    0x05E08012, 0x0002, 1
        FILL    0x05E08014, 0x2000, 1
        FILL    0x05E08016, 0x0002, 1
        FILL    0x05E08018, 0x2000, 1
        FILL    0x05E0801A, 0x0002, 1
        FILL    0x05E0801C, 0x2222, 2
        FILL    0x05E08020, 0x3333, 16
        ! NBG0's names at 0x2000: rings everywhere; NBG1's at 0x6000: a solid band 16 cells high.
        FILL    0x05E02000, 0x1000, 4096
        FILL    0x05E06000, 0x2001, 1024
        ! A 16 x 16 texture of direct colours for the sprites, at VDP1 memory 0x1000.
        FILL    0x05C01000, 0x8000, 256, 0x21
        ! VDP2: access slots, layers, names, maps, zoom, scroll, priorities, sprite colours.
        REG     7, 0x0000
        REG     8, 0x0145
        REG     9, 0xFFFF
        REG     12, 0xFFFF
        REG     13, 0xFFFF
        REG     16, 0x0003
        REG     20, 0x0000
        REG     24, 0x8001
        REG     25, 0x8001
        REG     32, 0x0101
        REG     33, 0x0101
        REG     34, 0x0303
        REG     35, 0x0303
        REG     60, 0x0001
        REG     62, 0x0001
        REG     68, 0x0001
        REG     70, 0x0001
        REG     58, 0x0003
        REG     64, 0x0028
        REG     66, 0x0030
        REG     86, 0x0003
        REG     87, 0xFFFF
        REG     112, 0x0020
        REG     120, 0x0006
        REG     124, 0x0304
        REG     0, 0x8000
        ! VDP1: 16-bit framebuffers, erase the whole screen, draw at every frame change.
        FILL    0x05D00000, 0x0000, 1
        FILL    0x05D00002, 0x0000, 1
        FILL    0x05D00006, 0x0000, 1
        FILL    0x05D00008, 0x0000, 1
        FILL    0x05D0000A, 0x50DF, 1
        FILL    0x05D00004, 0x0002, 1
        .long   0

        .align  2
copy_table:
        ! The command table at VDP1 memory 0: system clip, local coordinates, a polygon, a normal
        ! and a distorted sprite, a polyline, a line, the end.
        .long   0x05C00000, 16 * 8
        .word   0x0009, 0, 0, 0, 0, 0, 0, 0, 0, 0, 319, 223, 0, 0, 0, 0
        .word   0x000A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        .word   0x0004, 0, 0x0000, 0x801F, 0, 0, 20, 20, 120, 30, 110, 110, 30, 100, 0, 0
        .word   0x0000, 0, 0x0028, 0, 0x0200, 0x0210, 150, 40, 0, 0, 0, 0, 0, 0, 0, 0
        .word   0x0002, 0, 0x0028, 0, 0x0200, 0x0210, 200, 120, 300, 100, 290, 200, 210, 190, 0, 0
        .word   0x0005, 0, 0x0000, 0x83E0, 0, 0, 10, 150, 100, 150, 100, 210, 10, 210, 0, 0
        .word   0x0006, 0, 0x0000, 0xFFFF, 0, 0, 0, 223, 319, 0, 0, 0, 0, 0, 0, 0
        .word   0x8000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        .long   0
