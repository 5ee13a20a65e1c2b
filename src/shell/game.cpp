#include "shell/game.hpp"

#include "base/wrapping.hpp"
#include "comets/collisions.hpp"
#include "shell/failure_box.hpp"
#include "shell/lost_display.hpp"
#include "shell/page.hpp"
#include "shell/window_icon.hpp"
#include "shell/window_scale.hpp"

#include <algorithm>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <cstdio>
#include <cstdlib>

void init_game(GameState& game) {
    init_ship(game.ship);
    init_bullets(game.bullets, bullet_count);
    init_comets(game.comets, comet_count);
    build_grid(game.block, block_count, game.linie, game.opad, game.tab, game.liniaf);
}

// Writes the one line that explains a failed start-up (and shows it where
// standard error leads nowhere: failure_box.hpp).
static int fail(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    show_failure_box(message);
    return -1;
}

int start_game(GameState& game) {
    // Before the library opens the display: from then on its connection
    // may be lost at any moment.
    end_on_lost_display();
    // The library shuts itself down through atexit when the process ends.
    if (!al_install_system(ALLEGRO_VERSION_INT, std::atexit)) {
        return -1;
    }
    allow_window_resize();
    game.display = al_create_display(window_w, window_h);
    if (!game.display) {
        return -1;
    }
    show_window_icon(game.display);
    const bool primitives = al_init_primitives_addon();
    al_init_image_addon();
    const bool keyboard = al_install_keyboard();
    const bool mouse = al_install_mouse();
    game.event_queue = al_create_event_queue();
    game.timer = al_create_timer(tick_seconds);
    // The loop cannot run without these; stop before anything would use them.
    if (!primitives) {
        return fail("Failed to initialise the primitives add-on!");
    }
    if (!mouse) {
        return fail("Failed to install the mouse!");
    }
    if (!game.event_queue || !game.timer) {
        return fail("Failed to create the event queue or timer!");
    }

    init_game(game);

    // Keys have no action, so a missing keyboard only loses their events.
    if (keyboard) {
        al_register_event_source(game.event_queue, al_get_keyboard_event_source());
    }
    al_register_event_source(game.event_queue, al_get_timer_event_source(game.timer));
    al_register_event_source(game.event_queue, al_get_display_event_source(game.display));
    al_register_event_source(game.event_queue, al_get_mouse_event_source());
    al_hide_mouse_cursor(game.display);
    // The timer runs from here: ticks queued while the images load are all
    // played before the first frame.
    al_start_timer(game.timer);
    hold_timer_while_hidden(game.timer);

    prepare_image_loading();
    game.background = al_load_bitmap(background_file);
    game.comet_image = al_load_bitmap(comet_file);
    game.ship_image = al_load_bitmap(ship_file);
    if (!game.background) {
        return fail("Failed to load background image!");
    }
    if (!game.comet_image) {
        return fail("Failed to load comet image!");
    }
    if (!game.ship_image) {
        return fail("Failed to load ship image!");
    }
    return 0;
}

PassOutcome run_pass(GameState& game, EventWait wait) {
    al_get_mouse_state(&game.state); // before the event: the mouse as it was
    if (wait == EventWait::until_one) {
        al_wait_for_event(game.event_queue, &game.ev);
    } else if (!al_get_next_event(game.event_queue, &game.ev)) {
        return PassOutcome::no_event;
    }
    follow_window(game.ev); // the window's size, and the pointer on the board
    handle_event(game);
    // Ticks are never skipped; frames are, while events keep waiting.
    if (game.redraw && al_is_event_queue_empty(game.event_queue)) {
        game.redraw = false;
        render_frame(game);
        return PassOutcome::drew_frame;
    }
    return PassOutcome::handled;
}

void stop_game(GameState& game) {
    al_destroy_bitmap(game.background);
    al_destroy_bitmap(game.comet_image);
    al_destroy_bitmap(game.ship_image);
    al_destroy_event_queue(game.event_queue);
    al_destroy_timer(game.timer);
    release_board();
    al_destroy_display(game.display);
}

int next_bg_y(int bg_y) {
    return bg_y + bg_scroll_px >= window_h ? 0 : bg_y + bg_scroll_px;
}

static void scroll_background(GameState& game) {
    game.redraw = true;
    game.bg_y = next_bg_y(game.bg_y);
}

static void press_button(GameState& game, unsigned button) {
    switch (button) {
    case 1:
        if (weapons[0]) {
            fire_bullet(game.bullets, mode0_bullet_count, game.ship);
        }
        break;
    case 2:
        cycle_weapon(game.weapon);
        break;
    case 3:
        slow_comets = !slow_comets;
        break;
    default:
        break;
    }
}

// The simulator writes this pass out again, step by step, in mirror_pass
// (tools/sim/mirror.cpp) and requires the same game after every pass: a step
// added here goes there too.
void handle_event(GameState& game) {
    const ALLEGRO_EVENT& ev = game.ev;
    // Every event counts towards the end of the post-hit period, not only ticks.
    hit_period_count = wrapping_add(hit_period_count, 1);
    if (ev.type == ALLEGRO_EVENT_TIMER) {
        scroll_background(game);
    }
    if (ev.type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN) {
        press_button(game, ev.mouse.button);
    } else if (ev.type == ALLEGRO_EVENT_MOUSE_AXES) {
        // The ship sits on the pointer, wherever it is: no clamping.
        game.ship.x = ev.mouse.x;
        game.ship.y = ev.mouse.y;
    }
    // Held fire reads the mouse as polled before this event, and the weapon
    // mode as it stands after a button-2 press in this same pass.
    if ((game.state.buttons & 1) && (weapons[1] || weapons[2] || weapons[3])) {
        fire_bullet(game.bullets, bullet_count, game.ship);
    }
    if (ev.type == ALLEGRO_EVENT_TIMER) {
        game.redraw = true;
        run_tick(game);
    } else if (ev.type == ALLEGRO_EVENT_DISPLAY_CLOSE) {
        game.done = true;
    }
    update_hit_period();
}

// Mirrored step by step in mirror_tick (tools/sim/mirror.cpp), with what
// each step did counted: a step added here goes there too.
void run_tick(GameState& game) {
    move_bullets_for_weapon(game.bullets, bullet_count);
    spawn_comets(game.comets, comet_count);
    move_comets(game.comets, comet_count);
    collide_bullets_comets(game.bullets, bullet_count, game.comets, comet_count);
    collide_comets_ship(game.comets, comet_count, game.ship);
    land_comets(game.block, block_count, game.comets, comet_count);
    register_blocks(game.block, block_count, game.tab, game.liniab, game.liniaf);
    clear_full_rows(game.block, block_count, game.linie, game.liniab, game.liniaf, game.opad);
    drop_blocks(game.block, block_count, game.opad, game.liniab, game.tab);
    collide_blocks_ship(game.block, block_count, game.liniab, game.liniaf, game.tab, game.ship);
}

// The rows of the image, placed with its top edge at `top`, that lie inside
// the window; the library would clip the rest, but only after paying for it.
static void draw_visible_rows(ALLEGRO_BITMAP* image, int top) {
    const int first = std::max(0, -top);
    const int end = std::min(al_get_bitmap_height(image), window_h - top);
    if (first < end) {
        al_draw_bitmap_region(
            image, 0.0f, static_cast<float>(first), static_cast<float>(al_get_bitmap_width(image)),
            static_cast<float>(end - first), 0.0f, static_cast<float>(top + first), 0);
    }
}

// Two copies of the sky one window height apart, at bg_y and bg_y - 600, so
// that it scrolls down without a gap; of a window-sized image that is two
// bands filling the window once. They are copied rather than blended: the
// target holds black (cleared after the last flip, or before this frame where
// the platform clears there, and black when the window opens), and the image
// blended over black keeps its own colours. Copies
// taller than the window overlap, and those blend as drawn.
static void draw_background(ALLEGRO_BITMAP* image, int bg_y) {
    ALLEGRO_STATE blending;
    al_store_state(&blending, ALLEGRO_STATE_BLENDER);
    if (al_get_bitmap_height(image) <= window_h) {
        al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    }
    draw_visible_rows(image, bg_y);
    draw_visible_rows(image, bg_y - window_h);
    al_restore_state(&blending);
}

void draw_frame(const GameState& game) {
    draw_background(game.background, game.bg_y);
    draw_ship(game.ship, game.ship_image);
    draw_bullets(game.bullets, bullet_count);
    // Comets and blocks share one image: held, they go out as one batch of
    // sprites, still drawn in this order.
    al_hold_bitmap_drawing(true);
    draw_comets(game.comets, comet_count, game.comet_image);
    draw_blocks(game.block, block_count, game.comet_image);
    al_hold_bitmap_drawing(false);
    draw_markers(game.ship);
}

void render_frame(const GameState& game) {
    clear_back_buffer_at(FrameStep::before_drawing);
    draw_frame(game);
    show_board();
    al_flip_display();
    clear_back_buffer_at(FrameStep::after_flip);
}
