/* Draws LVGL images on a memory display and writes the display's pixels out,
 * for lvgl_render_check.py. Built against LVGL 9 or 8 (one library per
 * colour depth for 8), with the images of the generated C files compiled in.
 *
 * Usage: render OUT WIDTH HEIGHT JOB...
 *   JOB is m<INDEX> (the INDEX-th compiled-in image, drawn from memory),
 *   f<PATH> (a .bin file, drawn through the stdio drive "S:"),
 *   d<INDEX> (the compiled-in descriptor as the compiler laid it out),
 *   i<PATH> (the header that LVGL's decoders read from a .bin file) or
 *   a<INDEX> (the INDEX-th compiled-in animation played by lv_animimg, each
 *   frame shown for 100 ms, drawn halfway through each frame's time).
 * For each drawing job OUT receives the whole display buffer, WIDTH x HEIGHT
 * pixels of the display's colour type, the image drawn at the top left over
 * the cleared screen; for a, one buffer per frame; for d, the header's bytes,
 * data_size (32 bits, host order) and the data; for i, the header's bytes. Any LVGL log line of
 * warning level or above fails the run (exit 1) after every job has been
 * drawn, naming the job. */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lvgl.h"

#if LVGL_VERSION_MAJOR >= 9
typedef lv_image_dsc_t image_dsc;
#else
typedef lv_img_dsc_t image_dsc;
#endif

struct render_image {
    const char* name;
    const image_dsc* dsc;
};
extern const struct render_image render_images[];
extern const int render_image_count;

/* An animation's frames as the C file declares them for lv_animimg_set_src. */
struct render_animation {
    const char* name;
    const void** frames;
    int count;
};
extern const struct render_animation render_animations[];
extern const int render_animation_count;

#define FRAME_MS 100

static const char* current_job = "start";
static int warnings;

#if LVGL_VERSION_MAJOR >= 9
static void log_line(lv_log_level_t level, const char* text) {
    (void)level;
#else
static void log_line(const char* text) {
#endif
    ++warnings;
    fprintf(stderr, "LVGL log in job %s: %s", current_job, text);
}

static void* frame;

#if LVGL_VERSION_MAJOR >= 9
static void flush(lv_display_t* display, const lv_area_t* area, uint8_t* pixels) {
    (void)area;
    (void)pixels;
    lv_display_flush_ready(display);
}
#else
static void flush(lv_disp_drv_t* driver, const lv_area_t* area, lv_color_t* pixels) {
    (void)area;
    (void)pixels;
    lv_disp_flush_ready(driver);
}
#endif

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: render OUT WIDTH HEIGHT JOB...\n");
        return 64;
    }
    FILE* out = fopen(argv[1], "wb");
    int width = atoi(argv[2]);
    int height = atoi(argv[3]);
    if (!out || width <= 0 || height <= 0)
        return 2;

    lv_init();
    lv_log_register_print_cb(log_line);
#if LVGL_VERSION_MAJOR >= 9
    /* A transparent ARGB8888 screen: an image's own alpha stays visible. */
    size_t frame_bytes = (size_t)width * height * 4;
    frame = calloc(1, frame_bytes);
    lv_display_t* display = lv_display_create(width, height);
    lv_display_set_color_format(display, LV_COLOR_FORMAT_ARGB8888);
    lv_display_set_buffers(display, frame, NULL, (uint32_t)frame_bytes,
                           LV_DISPLAY_RENDER_MODE_DIRECT);
    lv_display_set_flush_cb(display, flush);
    lv_obj_t* screen = lv_screen_active();
    lv_obj_set_style_bg_opa(screen, LV_OPA_TRANSP, 0);
#else
    /* Transparent at depth 32 (LV_COLOR_SCREEN_TRANSP), white below. */
    size_t frame_bytes = (size_t)width * height * sizeof(lv_color_t);
    frame = calloc(1, frame_bytes);
    static lv_disp_draw_buf_t draw_buf;
    static lv_disp_drv_t driver;
    lv_disp_draw_buf_init(&draw_buf, frame, NULL, (uint32_t)(width * height));
    lv_disp_drv_init(&driver);
    driver.hor_res = (lv_coord_t)width;
    driver.ver_res = (lv_coord_t)height;
    driver.draw_buf = &draw_buf;
    driver.flush_cb = flush;
    driver.direct_mode = 1;
#if LV_COLOR_DEPTH == 32
    driver.screen_transp = 1;
#endif
    lv_disp_t* display = lv_disp_drv_register(&driver);
    lv_obj_t* screen = lv_scr_act();
    lv_obj_remove_style_all(screen);
#if LV_COLOR_DEPTH == 32
    lv_disp_set_bg_opa(display, LV_OPA_TRANSP);
#else
    lv_disp_set_bg_color(display, lv_color_white());
    lv_disp_set_bg_opa(display, LV_OPA_COVER);
#endif
#endif
    char path[4096];
    for (int i = 4; i < argc; ++i) {
        current_job = argv[i];
        const void* source;
        if (argv[i][0] == 'a') {
            int index = atoi(argv[i] + 1);
            if (index < 0 || index >= render_animation_count)
                return 64;
            const struct render_animation* animation = &render_animations[index];
            lv_obj_t* player = lv_animimg_create(screen);
            lv_obj_set_pos(player, 0, 0);
            lv_animimg_set_src(player, animation->frames, animation->count);
            lv_animimg_set_duration(player, (uint32_t)(FRAME_MS * animation->count));
            lv_animimg_set_repeat_count(player, 1);
            lv_animimg_start(player);
            for (int k = 0; k < animation->count; ++k) {
                lv_tick_inc(k == 0 ? FRAME_MS / 2 : FRAME_MS);
                lv_timer_handler();
                memset(frame, 0, frame_bytes);
                lv_obj_invalidate(screen);
                lv_refr_now(display);
                if (fwrite(frame, 1, frame_bytes, out) != frame_bytes)
                    return 2;
            }
#if LVGL_VERSION_MAJOR >= 9
            lv_obj_delete(player);
#else
            lv_obj_del(player);
#endif
            continue;
        }
        if (argv[i][0] == 'd') {
            int index = atoi(argv[i] + 1);
            if (index < 0 || index >= render_image_count)
                return 64;
            const image_dsc* dsc = render_images[index].dsc;
            uint32_t size = dsc->data_size;
            if (fwrite(&dsc->header, sizeof dsc->header, 1, out) != 1 ||
                fwrite(&size, sizeof size, 1, out) != 1 || fwrite(dsc->data, 1, size, out) != size)
                return 2;
            continue;
        }
        if (argv[i][0] == 'i') {
            snprintf(path, sizeof path, "S:%s", argv[i] + 1);
#if LVGL_VERSION_MAJOR >= 9
            lv_image_header_t header;
            lv_result_t found = lv_image_decoder_get_info(path, &header);
#else
            lv_img_header_t header;
            lv_res_t found = lv_img_decoder_get_info(path, &header);
#endif
            if (found != LV_RES_OK) {
                ++warnings;
                fprintf(stderr, "job %s: no decoder reads the header\n", current_job);
                memset(&header, 0, sizeof header);
            }
            if (fwrite(&header, sizeof header, 1, out) != 1)
                return 2;
            continue;
        }
        if (argv[i][0] == 'm') {
            int index = atoi(argv[i] + 1);
            if (index < 0 || index >= render_image_count)
                return 64;
            source = render_images[index].dsc;
        } else {
            snprintf(path, sizeof path, "S:%s", argv[i] + 1);
            source = path;
        }
        memset(frame, 0, frame_bytes);
#if LVGL_VERSION_MAJOR >= 9
        lv_obj_t* image = lv_image_create(screen);
        lv_image_set_src(image, source);
#else
        lv_obj_t* image = lv_img_create(screen);
        lv_img_set_src(image, source);
#endif
        lv_obj_set_pos(image, 0, 0);
        lv_obj_invalidate(screen);
        lv_refr_now(display);
        if (fwrite(frame, 1, frame_bytes, out) != frame_bytes)
            return 2;
#if LVGL_VERSION_MAJOR >= 9
        lv_obj_delete(image);
#else
        lv_obj_del(image);
#endif
    }
    if (fclose(out) != 0)
        return 2;
    return warnings ? 1 : 0;
}
