/* The 128 × 128 window icon, linked into the host as read-only data. */
    .section .rodata
    .balign 16
    .global brv_window_icon_png
    .type brv_window_icon_png, @object
brv_window_icon_png:
    .incbin "128x128.png"
    .global brv_window_icon_png_end
brv_window_icon_png_end:
    .size brv_window_icon_png, brv_window_icon_png_end - brv_window_icon_png

    .section .note.GNU-stack,"",@progbits
