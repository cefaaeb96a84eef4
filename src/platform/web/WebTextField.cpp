#include "platform/web/WebTextField.h"

#include <emscripten.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Node.h"

// The page's side: one hidden <input> per game input, kept in a <form> per box so that a
// password manager finds name and password together. Key events typed there stay there (SDL
// listens on the window and would type them a second time), Escape excepted: it is the back key.
EM_JS(void, tw_field_install, (), {
    var F = Module.twinlineField = {inputs: {}, forms: {}, el: null, version: 0, enter: 0, blurred: false,
                                    guard: false, rect: null, shift: 0};
    var box = document.createElement("div");
    box.id = "twinline-fields";
    box.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;overflow:visible;z-index:1";
    document.body.appendChild(box);
    F.box = box;
    // The keyboard covers the lower part of the page (the visual viewport shrinks): the game is
    // moved up just enough for the field to stay visible, never scrolled or zoomed.
    F.lift = function() {
        var vv = window.visualViewport, shift = 0;
        if (F.el && F.rect && vv) {
            var bottom = vv.offsetTop + vv.height;
            shift = Math.max(0, Math.min(F.rect.top - 8, F.rect.bottom + 12 - bottom));
        }
        if (shift !== F.shift) {
            F.shift = shift;
            var t = shift ? "translateY(" + (-shift) + "px)" : "";
            Module.canvas.style.transform = t;
            box.style.transform = t;
        }
        if (window.scrollX || window.scrollY) window.scrollTo(0, 0);
    };
    if (window.visualViewport) {
        visualViewport.addEventListener("resize", F.lift);
        visualViewport.addEventListener("scroll", F.lift);
    }
    F.formFor = function(group) {
        var f = F.forms[group];
        if (!f) {
            f = F.forms[group] = document.createElement("form");
            f.setAttribute("autocomplete", "on");
            f.addEventListener("submit", function(e) { e.preventDefault(); });
            box.appendChild(f);
        }
        return f;
    };
    F.make = function(id, name, group) {
        var el = document.createElement("input");
        el.name = name;
        el.id = "twinline-" + name;
        el.tabIndex = -1;
        el.setAttribute("autocapitalize", "off");
        el.setAttribute("autocorrect", "off");
        el.spellcheck = false;
        // Invisible but focusable; 16 px text, or iOS zooms into the field.
        el.style.cssText = "position:absolute;margin:0;padding:0;border:0;outline:none;opacity:0;" +
                           "background:transparent;color:transparent;caret-color:transparent;" +
                           "font-size:16px;pointer-events:none";
        var changed = function() { if (F.el === el) F.version++; };
        el.addEventListener("input", changed);
        el.addEventListener("compositionupdate", changed);
        el.addEventListener("compositionend", changed);
        el.addEventListener("keydown", function(e) {
            if (e.key === "Escape") return;
            e.stopPropagation();
            if (e.key === "Enter" && !e.isComposing) {
                e.preventDefault();
                if (F.el === el) F.enter++;
            }
        });
        el.addEventListener("keyup", function(e) { if (e.key !== "Escape") e.stopPropagation(); });
        el.addEventListener("keypress", function(e) { e.stopPropagation(); });
        el.addEventListener("blur", function() { if (!F.guard && F.el === el) F.blurred = true; });
        F.formFor(group).appendChild(el);
        return el;
    };
    addEventListener("pointerup", function(e) {
        var c = Module.canvas;
        if (!c || !Module._twinline_field_tap) return;
        var r = c.getBoundingClientRect();
        if (!r.width || !r.height) return;
        Module._twinline_field_tap((e.clientX - r.left) * c.width / r.width,
                                   (e.clientY - r.top) * c.height / r.height);
    }, true);
});

EM_JS(void, tw_field_attach,
      (double id, const char* name, const char* group, const char* text, int password, const char* autocomplete,
       const char* enterHint, int maxLength),
      {
          var F = Module.twinlineField, key = String(id);
          var el = F.inputs[key] || (F.inputs[key] = F.make(id, UTF8ToString(name), UTF8ToString(group)));
          var ac = UTF8ToString(autocomplete);
          // type=email would trim what the player typed; the keyboard is asked for by inputmode.
          el.type = password ? "password" : "text";
          el.setAttribute("inputmode", ac === "email" ? "email" : "text");
          el.setAttribute("autocomplete", ac || "off");
          el.setAttribute("enterkeyhint", UTF8ToString(enterHint));
          if (maxLength > 0) el.maxLength = maxLength; else el.removeAttribute("maxlength");
          var value = UTF8ToString(text);
          if (el.value !== value) el.value = value;
          F.el = el;
          F.blurred = false;
          F.enter = 0;
          F.version++;
          // A focus given again opens a keyboard the player had closed.
          F.guard = true;
          if (document.activeElement === el) el.blur();
          el.focus({preventScroll: true});
          F.guard = false;
          try { el.setSelectionRange(value.length, value.length); } catch (e) {}
      });

// Puts the HTML input over the game's field (screen pixels), for the keyboard's lift.
EM_JS(void, tw_field_place, (double x, double y, double w, double h), {
    var F = Module.twinlineField, c = Module.canvas;
    if (!F.el || !c || !c.width) return;
    var k = c.getBoundingClientRect().width / c.width;
    var s = F.el.style;
    s.left = (x * k) + "px";
    s.top = (y * k) + "px";
    s.width = Math.max(1, w * k) + "px";
    s.height = Math.max(1, h * k) + "px";
    F.rect = {top: y * k, bottom: (y + h) * k};
    F.lift();
});

EM_JS(void, tw_field_detach, (), {
    var F = Module.twinlineField;
    if (!F.el) return;
    var el = F.el;
    F.el = null;
    F.rect = null;
    F.guard = true;
    el.blur();  // closes the keyboard
    F.guard = false;
    F.lift();
});

EM_JS(int, tw_field_version, (), { return Module.twinlineField.version | 0; });

// The input's value, what is being composed included: Android keyboards compose whole words
// until a space or the focus moves, and a form sends what its field shows. Freed by the caller.
EM_JS(char*, tw_field_text, (), {
    var F = Module.twinlineField, s = F.el ? F.el.value : "";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

EM_JS(void, tw_field_set_value, (const char* text), {
    var F = Module.twinlineField;
    if (!F.el) return;
    var v = UTF8ToString(text);
    if (F.el.value !== v) F.el.value = v;
});

EM_JS(int, tw_field_take_enter, (), {
    var F = Module.twinlineField, n = F.enter | 0;
    F.enter = 0;
    return n;
});

EM_JS(int, tw_field_take_blurred, (), {
    var F = Module.twinlineField, b = F.blurred;
    F.blurred = false;
    return b ? 1 : 0;
});

namespace tw {
namespace {

std::string takeText(char* p) {
    std::string s(p ? p : "");
    std::free(p);
    return s;
}

// The first `limit` code points (all of them when limit is 0), as the engine counts them.
std::string clipped(const std::string& s, int limit) {
    if (limit <= 0) return s;
    int count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (count++ == limit) return s.substr(0, i);
    }
    return s;
}

bool takesText(const Node* n) {
    return n && n->kind() == NodeKind::Input && n->isVisible() && n->interactable() && !n->isDestroyed();
}

bool installed = false;

}  // namespace

void WebTextField::install() {
    if (installed) return;
    installed = true;
    tw_field_install();
}

void WebTextField::tap(Engine& engine, Vec2 screenPx) {
    Node* hit = engine.persistentScene().uiHitTest(screenPx);
    if (!hit) hit = engine.scene().uiHitTest(screenPx);
    if (!takesText(hit)) return;
    _attach(*hit);
}

void WebTextField::_attach(Node& input) {
    install();
    const Node* box = input.parent();
    const char* hint = !input.nextInput().empty() ? "next" : !input.onSubmitName().empty() ? "go" : "done";
    tw_field_attach(double(input.id()), input.name().c_str(), box ? box->name().c_str() : "", input.text().c_str(),
                    input.password() ? 1 : 0, input.autocomplete().c_str(), hint, input.maxLength());
    _node = input.id();
    _mirrored = input.text();
    _version = -1;
    _rect = Rect{-1, -1, -1, -1};
}

void WebTextField::sync(Engine& engine) {
    Input& in = engine.input();
    Node* focused = in.focusedInput();
    // A field that went away with its panel (the back key, a closed box) keeps no keyboard open.
    if (focused && !takesText(focused)) {
        in.focus(nullptr);
        focused = nullptr;
    }
    if (!focused) {
        if (_node != 0) {
            tw_field_detach();
            _node = 0;
        }
        return;
    }
    if (focused->id() != _node) _attach(*focused);
    if (tw_field_take_blurred()) {
        // The player left the field in the page (another element, the keyboard's own close).
        in.focus(nullptr);
        tw_field_detach();
        _node = 0;
        return;
    }
    const Rect r = focused->screenRect();
    if (!(r == _rect)) {
        _rect = r;
        tw_field_place(r.x, r.y, r.w, r.h);
    }
    const int version = tw_field_version();
    if (version != _version) {
        _version = version;
        const std::string typed = takeText(tw_field_text());
        const std::string kept = clipped(typed, focused->maxLength());
        if (kept != typed) tw_field_set_value(kept.c_str());
        if (focused->text() != kept) focused->setText(kept);
        _mirrored = kept;
    } else if (focused->text() != _mirrored) {
        // The game changed the text itself (cleared it, or the driver typed).
        _mirrored = focused->text();
        tw_field_set_value(_mirrored.c_str());
    }
    for (int n = tw_field_take_enter(); n > 0; --n) in.enter();
}

}  // namespace tw
