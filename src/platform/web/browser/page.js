// The browser page's side of the web platform, linked with --js-library. Each function is small:
// what the game decides stays in C++.
mergeInto(LibraryManager.library, {
  $tiletrayPage: {
    syncing: false,
    again: false,
    ready: false,
    backPresses: 0,
    insetsProbe: null,
    flush: function() {
      if (tiletrayPage.syncing) {
        tiletrayPage.again = true;
        return;
      }
      tiletrayPage.syncing = true;
      FS.syncfs(false, function(error) {
        if (error) console.warn('tiletray: saving to the browser storage failed', error);
        tiletrayPage.syncing = false;
        if (tiletrayPage.again) {
          tiletrayPage.again = false;
          tiletrayPage.flush();
        }
      });
    },
  },

  // Mounts the browser's storage at the folder and copies its files in; ready once they are.
  // SDL's audio calls the last two from its own script without asking for them.
  tiletray_storage_mount__deps: ['$tiletrayPage', '$FS', '$IDBFS', '$autoResumeAudioContext',
                                 '$dynCall'],
  tiletray_storage_mount: function(folder) {
    var path = UTF8ToString(folder);
    try { FS.mkdir(path); } catch (e) {}
    FS.mount(IDBFS, {}, path);
    // Without this the browser may clear the storage when space runs short.
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().catch(function() {});
    }
    FS.syncfs(true, function(error) {
      if (error) console.warn('tiletray: reading the browser storage failed', error);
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
