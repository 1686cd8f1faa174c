! The test disc's first file, loaded to 0x06004000. It sets up a small scene for the video
! processors - two scroll layers, a back screen, and VDP1 polygons, sprites and lines drawn at
! every frame change - then, once a frame (at the end of each vertical blank), counts the frame in
! a word of work RAM and reads both pads through the peripheral controller: the first pad moves
! the normal sprite, the second a position kept in work RAM, and both pads' words are kept there
! too. So a run shows that the disc booted, that the scene is in place, that the program keeps
! running and what it was given to read.
!
! Work RAM at 0x06080000: +0 the frame count, +4 pad 1's word, +6 pad 2's word (pressed bits),
! +8 and +10 the position pad 2 moves (x, y), +12 what the backup library's write answered (0:
! saved). Before its first frame the program starts the 68000 on the sound program it carries
! (sound.s) and saves a small file, "KESTRUNE_TD", to backup memory.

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
        mov.l   work, r8
        mov     #0, r0
        mov.l   r0, @r8
        mov.l   r0, @(4, r8)
        mov.l   r0, @(8, r8)
        mov.l   sound_from, r1      ! the 68000's program into sound RAM, then the 68000 started
        mov.l   sound_to, r2
        mov.l   sound_words, r4
copy_sound:
        mov.w   @r1+, r0
        mov.w   r0, @r2
        dt      r4
        bf/s    copy_sound
        add     #2, r2
        mov     #0x06, r0           ! SNDON
        bsr     smpc_command
        nop
        bsr     save_once
        nop
frame:  mov.l   tvstat, r1          ! wait for a vertical blank to begin, then to end
wait_in:
        mov.w   @r1, r0
        tst     #8, r0
        bt      wait_in
wait_out:
        mov.w   @r1, r0
        tst     #8, r0
        bf      wait_out
        mov.l   @r8, r0             ! count the frame
        add     #1, r0
        mov.l   r0, @r8
        mov.l   smpc, r1            ! INTBACK for the pads alone: IREG0 0, IREG1 0x0A, IREG2 0xF0
        mov     #0, r0
        mov.b   r0, @r1
        mov     #0x0A, r0
        mov.b   r0, @(2, r1)
        mov     #-16, r0            ! 0xF0
        mov.b   r0, @(4, r1)
        mov     r1, r2
        add     #0x62, r2           ! SF
        mov     #1, r0
        mov.b   r0, @r2
        mov     r1, r3
        add     #0x1E, r3           ! COMREG
        mov     #0x10, r0
        mov.b   r0, @r3
wait_sf:
        mov.b   @r2, r0
        tst     #1, r0
        bf      wait_sf
        add     #0x20, r1           ! OREG0: each port's report is F1 02, then its two data bytes,
        mov.b   @(4, r1), r0        ! released buttons as 1; bits 0-2 carry nothing
        extu.b  r0, r9
        shll8   r9
        mov.b   @(6, r1), r0
        extu.b  r0, r0
        or      r0, r9
        not     r9, r9
        mov     #-8, r0
        and     r0, r9
        extu.w  r9, r9
        mov.b   @(12, r1), r0
        extu.b  r0, r10
        shll8   r10
        mov.b   @(14, r1), r0
        extu.b  r0, r0
        or      r0, r10
        not     r10, r10
        mov     #-8, r0
        and     r0, r10
        extu.w  r10, r10
        mov     r9, r0
        mov.w   r0, @(4, r8)
        mov     r10, r0
        mov.w   r0, @(6, r8)
        mov     r9, r4              ! pad 1 moves the normal sprite (its command's XA and YA)
        mov.l   sprite_xy, r5
        bsr     move
        nop
        mov     r10, r4             ! pad 2 the position in work RAM
        mov     r8, r5
        bsr     move
        add     #8, r5
        bra     frame
        nop

! Issues the peripheral controller's command in r0 and waits until it is done.
smpc_command:
        mov.l   smpc, r1
        mov     r1, r2
        add     #0x62, r2           ! SF
        mov     #1, r3
        mov.b   r3, @r2
        add     #0x1E, r1           ! COMREG
        mov.b   r0, @r1
wait_command:
        mov.b   @r2, r0
        tst     #1, r0
        bf      wait_command
        rts
        nop

! Saves a small file to backup memory through the start-up program's library: initialises it,
! writes the save (formatting the memory first when it holds none), keeps the write's result in
! work RAM +12.
save_once:
        sts.l   pr, @-r15
        mov.l   library_init, r0
        mov.l   @r0, r0
        mov.l   library_work, r4
        mov.l   library_table, r5
        mov.l   library_config, r6
        jsr     @r0
        nop
        bsr     write_save
        nop
        cmp/eq  #2, r0              ! not formatted: format, then write again
        bf      saved
        mov.l   library_table, r1
        mov.l   @(8, r1), r0        ! service 1
        jsr     @r0
        mov     #0, r4
        bsr     write_save
        nop
saved:  mov.l   r0, @(12, r8)
        lds.l   @r15+, pr
        rts
        nop

write_save:
        mov.l   library_table, r1
        mov.l   @(16, r1), r0       ! service 3
        mov     #0, r4
        mov.l   save_record_at, r5
        mov.l   save_data_at, r6
        jmp     @r0                 ! the service returns through PR, to write_save's caller
        mov     #0, r7

! Moves the x and y words at r5 by the directions pressed in r4: right and left change x, down and
! up change y, by one each.
move:   mov     r4, r0
        shlr8   r0
        mov.w   @r5, r6
        mov     r5, r7
        add     #2, r7
        mov.w   @r7, r3
        tst     #0x80, r0
        bt      1f
        add     #1, r6
1:      tst     #0x40, r0
        bt      2f
        add     #-1, r6
2:      tst     #0x20, r0
        bt      3f
        add     #1, r3
3:      tst     #0x10, r0
        bt      4f
        add     #-1, r3
4:      mov.w   r6, @r5
        rts
        mov.w   r3, @r7

        .align  2
sound_from:
        .long   sound_program
sound_to:
        .long   0x05A00000
sound_words:
        .long   (sound_end - sound_program) / 2
library_init:
        .long   0x06000358
library_work:
        .long   0x06090000
library_table:
        .long   0x06090100
library_config:
        .long   0x06090200
save_record_at:
        .long   save_record
save_data_at:
        .long   save_data
save_record:                        ! name, comment, language, date, data size
        .ascii  "KESTRUNE_TD\0"
        .ascii  "TEST DISC\0\0"
        .byte   0
        .long   0
        .long   16
        .word   0, 0
save_data:
        .ascii  "THE TEST DISC!!\0"
work:   .long   0x06080000
tvstat: .long   0x25F80004
smpc:   .long   0x20100001
sprite_xy:
        .long   0x05C0006C
fills:  .long   fill_table
copies: .long   copy_table

        .align  2
sound_program:
        .incbin "testdisc_sound.bin"
sound_end:
        .align  2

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
