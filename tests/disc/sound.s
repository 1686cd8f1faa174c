| The test disc's sound program for the 68000, which the disc's SH-2 program copies to sound RAM 0
| and starts. It makes a wave of one triangle cycle, clears an echo ring, loads an effects program
| that echoes the slots' send 8,000 samples later into effect out 0, then plays an A major
| arpeggio on three slots - one note after another, held, let go - and starts over, for as long as
| it runs. Sound RAM: the wave at 0x2000 (256 samples), the ring at 0x8000 (8,192 words).

        .text
        .long   0x00007000              | stack
        .long   start

        .org    0x100
start:  lea     0x100000, %a5            | the sound chip's registers
        lea     0x2000, %a0              | the wave: from -16,384 up to 16,384 and down again
        move.w  #-16384, %d0
        move.w  #127, %d1
up:     move.w  %d0, (%a0)+
        add.w   #256, %d0
        dbra    %d1, up
        move.w  #127, %d1
down:   move.w  %d0, (%a0)+
        sub.w   #256, %d0
        dbra    %d1, down
        lea     0x8000, %a0              | the echo ring, silent
        move.w  #8191, %d1
ring:   move.w  #0x6000, (%a0)+
        dbra    %d1, ring
        move.w  #0x000F, 0x400(%a5)      | full volume
        move.w  #0x0004, 0x402(%a5)      | the ring at word 16,384, 8,192 words
        lea     effects, %a0
        lea     0x800(%a5), %a1
        move.w  #4 * 7 - 1, %d1
load:   move.w  (%a0)+, (%a1)+
        dbra    %d1, load
        move.w  #0x0FFF << 3, 0x700(%a5) | coefficients: the send in, half the echo out
        move.w  #0x0800 << 3, 0x702(%a5)
        move.w  #0, 0x780(%a5)           | ring addresses: write at 0, read 8,000 behind
        move.w  #8000, 0x782(%a5)
        lea     slots, %a0               | three slots: the wave, its loop, envelope, pitch, pan
        move.l  %a5, %a1
        move.w  #2, %d2
slot:   move.w  #0x2000, 0x02(%a1)       | start
        move.w  #0, 0x04(%a1)            | loop start
        move.w  #256, 0x06(%a1)          | loop end
        move.w  #0x229F, 0x08(%a1)       | attack 31, first decay 10, second decay 4
        move.w  #0x3C8E, 0x0A(%a1)       | release 14, decay level 4
        move.w  #0x0010, 0x0C(%a1)       | total level 16
        move.w  (%a0)+, 0x10(%a1)         | pitch
        move.w  #6, 0x14(%a1)            | send to input 0
        move.w  (%a0)+, 0x16(%a1)         | direct level and pan, effect out
        lea     32(%a1), %a1
        dbra    %d2, slot

again:  move.l  %a5, %a1                  | each note in turn, a quarter second apart
        move.w  #2, %d2
note:   move.w  #0x1820, (%a1)           | key on, forward loop
        bsr     wait
        lea     32(%a1), %a1
        dbra    %d2, note
        bsr     wait
        move.l  %a5, %a1
        move.w  #2, %d2
off:    move.w  #0x1020, (%a1)           | key off
        lea     32(%a1), %a1
        dbra    %d2, off
        bsr     wait
        bsr     wait
        bra     again

wait:   move.l  #150000, %d3             | about a quarter second at 11.3 MHz
1:      subq.l  #1, %d3
        bne.s   1b
        rts

        .even
| The effects program: the send in, into the ring at 0, from the ring at 1, into memory register 0,
| that times coefficient 1 into effect out 0.
effects:
        .word   0x0000, 0xA800, 0x0002, 0x0000
        .word   0x0000, 0x0000, 0x4000, 0x0000
        .word   0x0000, 0x0000, 0x2000, 0x0004
        .word   0x0000, 0x0000, 0x0000, 0x0000
        .word   0x0000, 0x0020, 0x0000, 0x0000
        .word   0x0000, 0xA000, 0x0002, 0x0200
        .word   0x0000, 0x0000, 0x1000, 0x0000
| A major from the 172.3 Hz wave (pitch = 1024 x (ratio - 1)): 220, 277.2, 329.6 Hz; its pans.
slots:  .word   284, 0xA0E0
        .word   624, 0xAA00
        .word   935, 0xBA00
