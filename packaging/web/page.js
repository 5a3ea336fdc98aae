// The page around the game: it gives the game its canvas, keeps its log,
// answers the calls of the browser backend (BackendWeb.cpp and MessageBoxWeb.cpp
// in framework/platform/web/) and tells the player when the program has ended.
//
// It gives the game its command line from the page's address: the match
// server is the one that served the page (its WebSocket is on the same host
// and port), or ?server=HOST:PORT for a page served elsewhere; ?room=CODE
// joins that room at once, ?watch=CODE watches its match. Once the game has
// made a room, the notice shows the links that join and watch it.
//
// For tests and tools it leaves window.quellorLog (the log lines so far) and,
// once the program has ended, window.quellorExitStatus and the body's
// data-exit-status attribute.
'use strict';

window.quellorLog = [];

(function() {
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var loading = document.getElementById('loading');
  var notice = document.getElementById('notice');
  var errorBox = document.getElementById('error-box');
  var gammaUnsupportedSaid = false;

  function say(text) {
    notice.textContent = text;
  }

  var ROOM_CODE = /^[2-9A-HJ-NP-Za-hj-np-z]{6}$/;

  // The game's options from the page's address; null (and a notice) when
  // the address asks for something the game cannot be given.
  function gameArguments() {
    var query = new URLSearchParams(location.search);
    var args = [];
    var server = query.get('server');
    if (server === null && (location.protocol === 'http:' || location.protocol === 'https:')) {
      server = location.hostname + ':' +
          (location.port || (location.protocol === 'https:' ? '443' : '80'));
    }
    if (server) {
      args.push('--server', server);
    }
    // ?room=CODE plays in that room, ?watch=CODE watches its match.
    var asked = [['room', '--online'], ['watch', '--watch']];
    for (var i = 0; i < asked.length; i++) {
      var code = query.get(asked[i][0]);
      if (code === null) {
        continue;
      }
      if (!ROOM_CODE.test(code)) {
        say('"' + code + '" is not a room code: it has 6 letters and digits (no 0, O, 1 or I).');
        return null;
      }
      args.push(asked[i][1], code.toUpperCase());
    }
    return args;
  }

  // The address that joins (what: 'room') or watches ('watch') a room from
  // this page's own server.
  function roomLink(what, code) {
    var query = new URLSearchParams(location.search);
    query.delete('room');
    query.delete('watch');
    query.set(what, code);
    return location.origin + location.pathname + '?' + query.toString();
  }

  function log(line) {
    window.quellorLog.push(line);
    console.log(line);
    var made = /^Room code: (\S+)$/.exec(line);
    if (made) {
      say('Send the other player this link: ' + roomLink('room', made[1]) +
          ' (to watch: ' + roomLink('watch', made[1]) + ')');
    }
  }

  // Leaving the page by accident (Ctrl+W is near the keys of player 2) asks
  // first while the game runs.
  function askBeforeLeaving(event) {
    event.preventDefault();
    event.returnValue = '';
  }

  document.addEventListener('keydown', function firstKey() {
    document.removeEventListener('keydown', firstKey, true);
    if (notice.textContent === 'Sound starts with your first key press.') {
      say('');
    }
    window.addEventListener('beforeunload', askBeforeLeaving);
  }, true);

  function ended(status) {
    window.removeEventListener('beforeunload', askBeforeLeaving);
    window.quellorExitStatus = status;
    document.body.dataset.exitStatus = String(status);
    loading.hidden = true;
    document.getElementById('ended-text').textContent = status === 0 ?
        'The game has ended.' :
        'The game has ended after an error (exit status ' + status + ').';
    document.getElementById('ended').hidden = false;
    document.getElementById('restart').focus();
  }

  document.getElementById('restart').addEventListener('click', function() {
    location.reload();
  });

  // The modal box of a fatal error. Enter and Escape close it like OK; a key
  // already held when it opens counts only once pressed anew.
  function showErrorBox(title, text) {
    document.getElementById('error-title').textContent = title;
    document.getElementById('error-text').textContent = text;
    return new Promise(function(dismissed) {
      function close() {
        window.removeEventListener('keydown', onKey, true);
        errorBox.close();
        dismissed();
      }
      function onKey(event) {
        if (event.key !== 'Enter' && event.key !== 'Escape') {
          return;
        }
        event.preventDefault();
        event.stopImmediatePropagation();
        if (!event.repeat) {
          close();
        }
      }
      window.addEventListener('keydown', onKey, true);
      errorBox.addEventListener('cancel', function(event) { event.preventDefault(); });
      document.getElementById('error-ok').onclick = close;
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(function() {});
      }
      errorBox.showModal();
    });
  }

  function setFullscreen(on) {
    if (on && !document.fullscreenElement) {
      stage.requestFullscreen().then(function() {
        // In full screen the browser may leave its own shortcuts (Ctrl+W) to
        // the game.
        if (navigator.keyboard && navigator.keyboard.lock) {
          navigator.keyboard.lock().catch(function() {});
        }
      }, function() {
        say('The browser did not allow full screen; press F2 again.');
      });
    } else if (!on && document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
    }
  }

  // The gamma of each channel as an SVG filter on the canvas: a value v > 1
  // brightens, as the display's gamma does (output = input ^ (1 / v)).
  function setGamma(red, green, blue) {
    if (!window.CSS || !CSS.supports('filter', 'url(#gamma)')) {
      if (!gammaUnsupportedSaid) {
        gammaUnsupportedSaid = true;
        say('This browser cannot change the gamma.');
      }
      return false;
    }
    var funcs = document.querySelectorAll('#gamma feComponentTransfer > *');
    [red, green, blue].forEach(function(value, i) {
      funcs[i].setAttribute('exponent', String(1 / value));
    });
    canvas.style.filter = red === 1 && green === 1 && blue === 1 ? '' : 'url(#gamma)';
    return true;
  }

  function offerDownload(name, bytes) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'image/bmp'}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
    say('Screenshot saved as ' + name + '.');
  }

  var args = gameArguments();
  window.Module = {
    canvas: canvas,
    arguments: args || [],
    // A wrong address starts nothing.
    noInitialRun: args === null,
    // Sounds are decoded by Web Audio when the game loads them, rather than
    // all of them before the program starts: the title shows sooner.
    noAudioDecoding: true,
    print: log,
    printErr: log,
    // Download progress while the page loads; empty once the game runs.
    setStatus: function(text) {
      loading.textContent = text;
      loading.hidden = !text;
    },
    onRuntimeInitialized: function() {
      canvas.focus();
    },
    onExit: ended,
    onAbort: function(what) {
      log('Aborted: ' + what);
      ended(1);
    },
    setFullscreen: setFullscreen,
    setGamma: setGamma,
    offerDownload: offerDownload,
    showErrorBox: showErrorBox,
  };
})();
