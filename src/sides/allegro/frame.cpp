/*
 * Opens an Allegro window for a trial, shows and reads back its frames, and closes everything
 * again. A frame has to be captured before it is presented, since the capture reads the back
 * buffer that the flip gives up. Start-up calls the shut-down itself when it ends without an event
 * queue.
 */
#include "sides/allegro/frame.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_ttf.h>

#include <cstring>

DisplayAllegro StartAllegro()
{
    DisplayAllegro started;
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr))
        return started;
    if (al_init_image_addon() && al_init_font_addon() && al_init_ttf_addon()) {
        // Flags, options and title apply to displays created after they are set, so they come
        // before the creation.
        al_set_new_display_flags(ALLEGRO_WINDOWED | ALLEGRO_OPENGL);
        al_set_new_display_option(ALLEGRO_VSYNC, 2, ALLEGRO_REQUIRE);
        al_set_new_window_title("Allegro_App");
        started.display = al_create_display(kWindowWidth, kWindowHeight);
        if (!started.display) {
            // A driver that cannot turn vertical sync off still draws.
            al_set_new_display_option(ALLEGRO_VSYNC, 2, ALLEGRO_SUGGEST);
            started.display = al_create_display(kWindowWidth, kWindowHeight);
        }
    }
    if (started.display) {
        al_set_new_bitmap_flags(ALLEGRO_VIDEO_BITMAP | ALLEGRO_MIN_LINEAR | ALLEGRO_MAG_LINEAR);
        started.events = al_create_event_queue();
    }
    // The queue is made only once there is a display, so a null queue also stands for a failed
    // add-on or display.
    if (started.events)
        al_register_event_source(started.events, al_get_display_event_source(started.display));
    else
        StopAllegro(started);
    return started;
}

void StopAllegro(DisplayAllegro& display)
{
    // The queue goes first, while the display whose event source it holds still exists.
    Release(display.events, al_destroy_event_queue);
    Release(display.display, al_destroy_display);
    al_shutdown_ttf_addon();
    al_shutdown_font_addon();
    al_shutdown_image_addon();
    al_uninstall_system();
}

Picture CaptureFrameAllegro(ALLEGRO_DISPLAY* display)
{
    ALLEGRO_BITMAP* backBuffer = al_get_backbuffer(display);
    // Red, green, blue and alpha bytes in that order; the rows top to
    // bottom, pitch apart (negative for an OpenGL buffer, stored bottom up).
    ALLEGRO_LOCKED_REGION* region = al_lock_bitmap(backBuffer, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    if (!region)
        return Picture();
    Picture picture(kWindowWidth, kWindowHeight);
    for (int y = 0; y < kWindowHeight; ++y) {
        // The offset is signed: at a pitch of -3200, row 2 starts 6400 bytes before data.
        const auto* row = static_cast<const unsigned char*>(region->data) + static_cast<long>(y) * region->pitch;
        for (int x = 0; x < kWindowWidth; ++x)
            std::memcpy(picture.At(x, y), row + x * 4, 3);
    }
    al_unlock_bitmap(backBuffer);
    return picture;
}

void PresentAllegro(const DisplayAllegro& display)
{
    al_flip_display();
    ALLEGRO_EVENT event;
    while (al_get_next_event(display.events, &event)) {
    }
}

unsigned long TicksAllegro()
{
    // The cast drops the fraction, so 1.2345 seconds gives 1234.
    return static_cast<unsigned long>(al_get_time() * 1000);
}
