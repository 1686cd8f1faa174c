| Sums 1..10 into d0 and stops: proves the 68000 assembly pipeline.
| origin 0x1000
        .text
        .global _start
_start:
        moveq   #0, %d0
        moveq   #10, %d1
loop:
        add.l   %d1, %d0
        subq.l  #1, %d1
        bne.s   loop
        stop    #0x2700
        .long   0x12345678
