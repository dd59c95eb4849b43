/*
 * Prints the header fields and data sizes of four images defined elsewhere, without touching their
 * pixels.
 */
#include <stdio.h>

#include "lvgl.h"

extern const lv_image_dsc_t logo, icons_odd, icons_tall;
extern const lv_img_dsc_t old;

static void show9(const char *name, const lv_image_dsc_t *image) {
    /* Bit-fields narrower than int promote to int, so the casts give %X and %u the unsigned they
       expect. */
    printf("%s: LVGL 9 cf 0x%02X flags 0x%02X %ux%u stride %u, %u bytes\n", name,
           (unsigned)image->header.cf, (unsigned)image->header.flags, (unsigned)image->header.w,
           (unsigned)image->header.h, (unsigned)image->header.stride, (unsigned)image->data_size);
}

int main(void) {
    show9("logo", &logo);
    show9("icons_odd", &icons_odd);
    show9("icons_tall", &icons_tall);
    /* The LVGL 8 header has no flags or stride, so show9 cannot take it. */
    printf("old: LVGL 8 cf %u %ux%u, %u bytes\n", (unsigned)old.header.cf, (unsigned)old.header.w,
           (unsigned)old.header.h, (unsigned)old.data_size);
    return 0;
}
