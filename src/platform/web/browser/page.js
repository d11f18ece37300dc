// The browser page's side of the web platform, linked with --js-library. Each function is small:
// what the game decides stays in C++.
mergeInto(LibraryManager.library, {
  $tiletrayPage: {
    mount: null,
    syncing: false,
    again: false,
    ready: false,
    // Copies of the files asked for, and of them the last one whose copy is in the browser's
    // storage: the test hook tells the two, so a test knows when the files are safe.
    asked: 0,
    saved: 0,
    // When the files were last read for a copy, in the milliseconds their times are kept in.
    copiedAt: 0,
    mirrorKey: '',
    backPresses: 0,
    insetsProbe: null,
    // The hidden text box a phone's keyboard types into; its text while it changed since the game
    // last took it (else null), and the Enter presses since.
    textBox: null,
    typed: null,
    enters: 0,
    flush: function() {
      tiletrayPage.asked++;
      // The browser tests reload the page right at a write.
      var test = Module['tiletrayTest'];
      if (test && test['onFlush']) test['onFlush']();
      if (tiletrayPage.syncing) {
        tiletrayPage.again = true;
        return;
      }
      tiletrayPage.sync();
    },
    // Emscripten's own syncfs lists the files before it asks the storage what it has and reads
    // them after, so a commit made in between could be copied in part (a log without its database
    // file). Here the files are listed and read in one go, once the storage has answered: each copy
    // is of one moment, and it goes in one transaction.
    sync: function() {
      var page = tiletrayPage;
      page.syncing = true;
      var finish = function(error, covered) {
        if (error) console.warn('tiletray: saving to the browser storage failed', error);
        else page.saved = Math.max(page.saved, covered);
        page.syncing = false;
        if (page.again) {
          page.again = false;
          page.sync();
        }
      };
      IDBFS.getRemoteSet(page.mount, function(error, remote) {
        if (error) return finish(error, 0);
        IDBFS.getLocalSet(page.mount, function(error, local) {
          if (error) return finish(error, 0);
          // A file's time has a millisecond's grain: one written in the millisecond of the last
          // copy, or after it, goes again, since its time cannot tell the two writes apart.
          for (var path in local.entries) {
            if (local.entries[path]['timestamp'].getTime() >= page.copiedAt) {
              delete remote.entries[path];
            }
          }
          var covered = page.asked;
          page.copiedAt = Date.now();
          IDBFS.reconcile(local, remote, function(error) { finish(error, covered); });
        });
      });
    },
    toBase64: function(bytes) {
      var text = '';
      for (var i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    },
    readMirror: function() {
      try {
        var text = localStorage.getItem(tiletrayPage.mirrorKey);
        if (!text) return null;
        var binary = atob(text);
        var bytes = new Uint8Array(binary.length);
        for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
        return bytes;
      } catch (e) {
        console.warn('tiletray: the copy of the store on the page cannot be read', e);
        return null;
      }
    },
  },

  // Mounts the browser's storage at the folder and copies its files in; ready once they are.
  // SDL's audio calls the last two from its own script without asking for them.
  tiletray_storage_mount__deps: ['$tiletrayPage', '$FS', '$IDBFS', '$autoResumeAudioContext',
                                 '$dynCall'],
  tiletray_storage_mount: function(folder) {
    var path = UTF8ToString(folder);
    try { FS.mkdir(path); } catch (e) {}
    tiletrayPage.mount = FS.mount(IDBFS, {}, path).mount;
    tiletrayPage.mirrorKey = 'tiletray-store:' + path;
    // Without this the browser may clear the storage when space runs short.
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().catch(function() {});
    }
    FS.syncfs(true, function(error) {
      if (error) console.warn('tiletray: reading the browser storage failed', error);
      // The files read in carry their stored times; what is written from now on is newer.
      tiletrayPage.copiedAt = Date.now();
      tiletrayPage.ready = true;
    });
  },
  tiletray_storage_ready__deps: ['$tiletrayPage'],
  tiletray_storage_ready: function() {
    return tiletrayPage.ready ? 1 : 0;
  },
  tiletray_storage_flush__deps: ['$tiletrayPage'],
  tiletray_storage_flush: function() {
    tiletrayPage.flush();
  },
  // How many copies of the files were asked for, and how many of them are in the storage.
  tiletray_storage_asked__deps: ['$tiletrayPage'],
  tiletray_storage_asked: function() {
    return tiletrayPage.asked;
  },
  tiletray_storage_saved__deps: ['$tiletrayPage'],
  tiletray_storage_saved: function() {
    return tiletrayPage.saved;
  },

  // The store's copy in the page's local storage, which a reload finds at once.
  tiletray_mirror_keep__deps: ['$tiletrayPage'],
  tiletray_mirror_keep: function(data, size) {
    try {
      localStorage.setItem(tiletrayPage.mirrorKey,
                           tiletrayPage.toBase64(HEAPU8.subarray(data, data + size)));
      return 1;
    } catch (e) {
      return 0;
    }
  },
  // The copy's size; with room for it at `out`, the copy itself.
  tiletray_mirror_read__deps: ['$tiletrayPage'],
  tiletray_mirror_read: function(out, capacity) {
    var bytes = tiletrayPage.readMirror();
    if (!bytes) return 0;
    if (bytes.length <= capacity) HEAPU8.set(bytes, out);
    return bytes.length;
  },
  tiletray_mirror_drop__deps: ['$tiletrayPage'],
  tiletray_mirror_drop: function() {
    try {
      localStorage.removeItem(tiletrayPage.mirrorKey);
    } catch (e) {}
  },

  // The page's origin ("https://host:port") and one parameter of its address, as UTF-8 at `out`
  // when `capacity` has room for it and its end; the bytes it needs, 0 when there is none.
  tiletray_page_origin: function(out, capacity) {
    var text = location.origin && location.origin !== 'null' ? location.origin : '';
    var size = lengthBytesUTF8(text);
    if (out && size < capacity) stringToUTF8(text, out, capacity);
    return size;
  },
  tiletray_page_parameter: function(name, out, capacity) {
    var text = '';
    try {
      text = new URLSearchParams(location.search).get(UTF8ToString(name)) || '';
    } catch (e) {}
    var size = lengthBytesUTF8(text);
    if (out && size < capacity) stringToUTF8(text, out, capacity);
    return size;
  },

  tiletray_vibrate: function(milliseconds) {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
  },
  tiletray_open_tab: function(url) {
    window.open(UTF8ToString(url), '_blank', 'noopener');
  },
  tiletray_online: function() {
    return navigator.onLine === false ? 0 : 1;
  },
  tiletray_touch_first: function() {
    return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 1 : 0;
  },

  // top, right, bottom, left in CSS pixels, from an element padded by the safe-area insets.
  tiletray_safe_area__deps: ['$tiletrayPage'],
  tiletray_safe_area: function(out) {
    var probe = tiletrayPage.insetsProbe;
    if (!probe) {
      probe = document.createElement('div');
      probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;' +
          'pointer-events:none;padding:env(safe-area-inset-top) env(safe-area-inset-right) ' +
          'env(safe-area-inset-bottom) env(safe-area-inset-left)';
      document.body.appendChild(probe);
      tiletrayPage.insetsProbe = probe;
    }
    var style = getComputedStyle(probe);
    var sides = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft];
    for (var i = 0; i < 4; i++) HEAPF32[(out >> 2) + i] = parseFloat(sides[i]) || 0;
  },
  tiletray_canvas_size: function(out) {
    var canvas = Module['canvas'];
    var rect = canvas ? canvas.getBoundingClientRect() : {width: 0, height: 0};
    HEAPF32[(out >> 2) + 0] = canvas ? canvas.width : 0;
    HEAPF32[(out >> 2) + 1] = canvas ? canvas.height : 0;
    HEAPF32[(out >> 2) + 2] = rect.width;
    HEAPF32[(out >> 2) + 3] = rect.height;
  },

  // The text box that stands in for the game's text fields. A phone brings up its keyboard only for
  // a focus given inside a tap, so the tap asks the game whether it lands on a field.
  tiletray_text_box_install__deps: ['$tiletrayPage'],
  tiletray_text_box_install: function() {
    var page = tiletrayPage;
    var box = document.createElement('input');
    box.type = 'text';
    box.setAttribute('aria-label', 'Text');
    box.setAttribute('autocomplete', 'off');
    box.setAttribute('autocorrect', 'off');
    box.setAttribute('autocapitalize', 'off');
    box.setAttribute('spellcheck', 'false');
    box.setAttribute('enterkeyhint', 'done');
    // Out of sight and out of the way of touches; 16px keeps a phone from zooming in on it.
    box.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;margin:0;padding:0;' +
        'border:0;opacity:0;font-size:16px;pointer-events:none;caret-color:transparent';
    document.body.appendChild(box);
    page.textBox = box;
    box.addEventListener('input', function() { page.typed = box.value; });
    // The box's keys are its own, else the game would type them a second time; Escape and Tab
    // stay the game's.
    var keys = function(e) {
      if (e.key === 'Escape' || e.key === 'Tab') return;
      e.stopPropagation();
      if (e.type === 'keydown' && e.key === 'Enter' && !e.isComposing) {
        e.preventDefault();
        page.enters++;
      }
    };
    ['keydown', 'keypress', 'keyup'].forEach(function(type) { box.addEventListener(type, keys); });
    document.addEventListener('touchend', function(e) {
      var touch = e.changedTouches && e.changedTouches[0];
      var fieldAt = Module['_tiletray_text_field_at'];
      var canvas = Module['canvas'];
      if (!touch || !fieldAt || !canvas) return;
      var r = canvas.getBoundingClientRect();
      if (!fieldAt(touch.clientX - r.left, touch.clientY - r.top)) return;
      // A box that kept its focus after its keyboard went down brings it up again on a new focus.
      if (document.activeElement === box) box.blur();
      box.focus({preventScroll: true});
    }, {capture: true, passive: true});
  },
  tiletray_text_box_sync__deps: ['$tiletrayPage'],
  tiletray_text_box_sync: function(open, text) {
    var page = tiletrayPage, box = page.textBox;
    if (!box) return;
    if (!open) {
      page.typed = null;
      page.enters = 0;
      if (document.activeElement === box) box.blur();
      box.value = '';
      return;
    }
    // The game's text, unless the player typed since: that comes to the game first.
    var value = UTF8ToString(text);
    if (page.typed === null && box.value !== value) box.value = value;
    if (document.activeElement !== box) box.focus({preventScroll: true});
  },
  // The box's text when it changed since the last take (its UTF-8 size; -1 for no change).
  tiletray_text_box_typed_size__deps: ['$tiletrayPage'],
  tiletray_text_box_typed_size: function() {
    return tiletrayPage.typed === null ? -1 : lengthBytesUTF8(tiletrayPage.typed);
  },
  // Copies the changed text to `out` (room for its size and a NUL) and returns the Enter
  // presses; both are taken.
  tiletray_text_box_take__deps: ['$tiletrayPage'],
  tiletray_text_box_take: function(out, capacity) {
    var page = tiletrayPage;
    if (page.typed !== null && out) stringToUTF8(page.typed, out, capacity);
    page.typed = null;
    var enters = page.enters;
    page.enters = 0;
    return enters;
  },

  // The Back gesture pops the page's own history entry, which comes straight back.
  tiletray_back_install__deps: ['$tiletrayPage'],
  tiletray_back_install: function() {
    history.pushState({tiletray: true}, '');
    window.addEventListener('popstate', function() {
      tiletrayPage.backPresses++;
      history.pushState({tiletray: true}, '');
    });
  },
  tiletray_back_take__deps: ['$tiletrayPage'],
  tiletray_back_take: function() {
    var n = tiletrayPage.backPresses;
    tiletrayPage.backPresses = 0;
    return n;
  },
});
