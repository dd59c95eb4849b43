/* The descriptor types of LVGL 9 and 8 that the converted images use, and
 * the colour formats they name; the library conventions check takes this
 * file for LVGL's headers too (gcc -pedantic: plain unsigned bit-fields). */
#ifndef LVGL_H
#define LVGL_H
#include <stddef.h>
#include <stdint.h>

#define LV_IMAGE_HEADER_MAGIC 0x19
#define LV_IMAGE_FLAGS_PREMULTIPLIED 0x01
#define LV_IMAGE_FLAGS_COMPRESSED 0x08
enum { LV_COLOR_FORMAT_I4 = 0x09, LV_COLOR_FORMAT_ARGB8888 = 0x10, LV_COLOR_FORMAT_RGB565 = 0x12 };
typedef struct {
    unsigned magic : 8, cf : 8, flags : 16, w : 16, h : 16, stride : 16, reserved_2 : 16;
} lv_image_header_t;
typedef struct {
    lv_image_header_t header;
    uint32_t data_size;
    const uint8_t* data;
    const void* reserved;
    const void* reserved_2;
} lv_image_dsc_t;

#define LV_COLOR_DEPTH 16
#define LV_COLOR_16_SWAP 0
#define LV_COLOR_SIZE 16
#define LV_IMG_PX_SIZE_ALPHA_BYTE 3
enum { LV_IMG_CF_TRUE_COLOR = 4, LV_IMG_CF_TRUE_COLOR_ALPHA = 5 };
typedef struct {
    unsigned cf : 5, always_zero : 3, reserved : 2, w : 11, h : 11;
} lv_img_header_t;
typedef struct {
    lv_img_header_t header;
    uint32_t data_size;
    const uint8_t* data;
} lv_img_dsc_t;
#endif
