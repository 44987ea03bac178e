#include "publish/kpagewatch.h"

#include <string_view>

#include "publish/khtmlpage.h"
#include "publish/kwebtext.h"

namespace {

// The script, its lines ending in "\n"; @MOVIE@, @WIDTH@ and @HEIGHT@ stand
// for the movie's address and the CSS size of the movie's place.
constexpr std::string_view Script = R"js((function () {
	var movie = "@MOVIE@";
	var width = "@WIDTH@";
	var height = "@HEIGHT@";
	// The movie's own notice without WebGL says the same.
	var webGLText = "This movie needs WebGL (3D graphics) in the browser.\nTurn on WebGL or hardware acceleration in the browser's settings, or use another browser.";
	var noWasmText = "This movie needs WebAssembly in the browser, which is turned off or missing here.\nTurn off a strict security mode in the browser's settings, or use another browser.";
	var oldBrowserText = "This movie needs a newer browser: Chrome or Edge 91, Firefox 89, Safari 16.4 or later.\nUpdate the browser, or use another browser.";
	var folder = location.href.replace(/[?#].*$/, "").replace(/[^\/]*$/, "");
	var missing = [];
	var refused = 0;
	var empty = false;
	var cutShort = false;
	var browserText = null;
	var noWebGL = false;
	var place = null;
	var box = null;
	var whenPlaced = [];
	var fetchFirst = typeof window.fetch == "function" ? window.fetch : null;

	// A file's name as the page's folder holds it.
	function nameOf(address) {
		var name = String(address).replace(/[?#].*$/, "");
		if (name.indexOf(folder) == 0)
			name = name.slice(folder.length);
		try {
			return decodeURIComponent(name);
		} catch (e) {
			return name;
		}
	}

	// What keeps the movie from playing, the first that applies, or null.
	function sentence() {
		if (missing.length == 1)
			return "The movie cannot play: the file " + missing[0] + " is missing on this site. It must be uploaded again.";
		if (missing.length > 1)
			return "The movie cannot play: the files " + missing.join(", ") + " are missing on this site. They must be uploaded again.";
		if (refused == 401 || refused == 403)
			return "The movie cannot play: the server of this site does not let visitors load its file " + nameOf(movie) + " (it answers " + refused + "). The file's permissions on the site must let everyone read it.";
		if (refused)
			return "The movie cannot play: the server of this site did not send its file " + nameOf(movie) + " (it answers " + refused + "). Load the page again later; if that does not help, the server must be put right.";
		if (empty)
			return "The movie cannot play: its file " + nameOf(movie) + " on this site is empty (as after an upload that was broken off). It must be uploaded again.";
		if (cutShort)
			return "The movie cannot play: its file " + nameOf(movie) + " on this site is not whole (cut short, as by an upload that was broken off). It must be uploaded again.";
		if (browserText !== null)
			return browserText;
		return noWebGL ? webGLText : null;
	}

	// The sentence in a dark box in the middle of the movie's place, over
	// whatever the player shows there.
	function show() {
		var text = sentence();
		if (text === null || place === null)
			return;
		if (box === null) {
			for (var child = place.firstChild; child; child = child.nextSibling)
				if (child.style)
					child.style.display = "none";
			var frame = document.createElement("div");
			frame.style.cssText = "display: flex; align-items: center; justify-content: center; width: " + width + "; height: " + height + ";";
			box = document.createElement("div");
			box.setAttribute("id", "ombriskProblem");
			box.style.cssText = "box-sizing: border-box; max-width: 444px; margin: 8px; padding: 12px; background: #303030; color: #FFFFFF; font: 14px sans-serif; text-align: center; white-space: pre-line;";
			frame.appendChild(box);
			place.appendChild(frame);
		}
		box.textContent = text;
	}

	function noteMissing(address) {
		var name = nameOf(address);
		if (missing.indexOf(name) < 0)
			missing.push(name);
		show();
	}

	// The movie's place is known once the page is read, before the player
	// takes the movie's element over.
	document.addEventListener("readystatechange", function () {
		if (place !== null || document.readyState == "loading")
			return;
		var element = document.getElementById("ombriskSWF");
		place = document.getElementById("flash3d") || (element ? element.parentNode : null);
		show();
		for (var i = 0; i < whenPlaced.length; i++)
			whenPlaced[i]();
	});

	// A script of the page or of the player that did not load: missing when
	// the server says so, or when it is a file on the disk.
	window.addEventListener("error", function (e) {
		var element = e.target;
		if (!element || !element.nodeName || element.nodeName.toLowerCase() != "script" || !element.src)
			return;
		var address = element.src;
		if (location.protocol == "file:")
			noteMissing(address);
		else if (fetchFirst)
			fetchFirst.call(window, address, { method: "HEAD", cache: "no-store" }).then(function (response) {
				if (response.status == 404 || response.status == 410)
					noteMissing(address);
			}, function () {});
	}, true);

	// The first bytes of the movie the player was sent: none is an empty
	// file, fewer than its header's eight a file cut short.
	function checkStart(response) {
		if (!response.body || typeof response.body.getReader != "function")
			return;
		var reader = response.body.getReader();
		var read = 0;
		function next() {
			return reader.read().then(function (part) {
				if (!part.done) {
					read += part.value.length;
					if (read < 8)
						return next();
					reader.cancel().catch(function () {});
					return;
				}
				if (read == 0)
					empty = true;
				else
					cutShort = true;
				show();
			});
		}
		next().catch(function () {});
	}

	// What the player fetches (its WebAssembly module, the movie): a file
	// the server does not have is missing; a movie the server refuses, or
	// sends without bytes, is named as well.
	if (fetchFirst)
		window.fetch = function () {
			var answer = fetchFirst.apply(window, arguments);
			answer.then(function (response) {
				if (response.status == 404 || response.status == 410)
					noteMissing(response.url);
				else if (nameOf(response.url) != nameOf(movie))
					return;
				else if (!response.ok) {
					refused = response.status;
					show();
				} else {
					checkStart(response.clone());
				}
			}, function () {});
			return answer;
		};

	// Whether a movie's bytes are all its header counts: an uncompressed
	// movie as long as that, a compressed one inflating to it. A movie of
	// another kind, or a browser that cannot inflate, is taken as whole.
	function whole(bytes) {
		if (bytes.length < 8)
			return Promise.resolve(false);
		var signature = String.fromCharCode(bytes[0], bytes[1], bytes[2]);
		var length = (bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24)) >>> 0;
		if (signature == "FWS")
			return Promise.resolve(bytes.length >= length);
		if (signature != "CWS" || typeof DecompressionStream != "function")
			return Promise.resolve(true);
		var reader = new Blob([bytes.subarray(8)]).stream().pipeThrough(new DecompressionStream("deflate")).getReader();
		var read = 8;
		function next() {
			return reader.read().then(function (part) {
				if (part.done)
					return read >= length;
				read += part.value.length;
				if (read < length)
					return next();
				reader.cancel().catch(function () {});
				return true;
			});
		}
		return next().catch(function () {
			return false;
		});
	}

	// Once the player has read the movie's header, the movie's bytes (from
	// the browser's cache where it keeps them) are checked.
	var checked = false;
	window.addEventListener("loadedmetadata", function () {
		if (checked || !fetchFirst)
			return;
		checked = true;
		fetchFirst.call(window, movie, { cache: "force-cache" }).then(function (response) {
			return response.ok ? response.arrayBuffer() : null;
		}).then(function (data) {
			return data === null ? true : whole(new Uint8Array(data));
		}).then(function (isWhole) {
			if (!isWhole) {
				cutShort = true;
				show();
			}
		}, function () {});
	}, true);

	// The player published beside the page runs in browsers whose
	// WebAssembly has the extensions it is built for: a small module of each
	// (bulk memory, SIMD, saturating conversions, sign extension, reference
	// types) must be valid. Where one is not, the player would load a build
	// for older browsers that is not published: it is not started, and the
	// page says what the browser lacks.
	var probes = [
		[0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 5, 3, 1, 0, 1, 10, 14, 1, 12, 0, 65, 0, 65, 0, 65, 0, 252, 10, 0, 0, 11],
		[0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11],
		[0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 10, 12, 1, 10, 0, 67, 0, 0, 0, 0, 252, 0, 26, 11],
		[0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 10, 8, 1, 6, 0, 65, 0, 192, 26, 11],
		[0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 10, 7, 1, 5, 0, 208, 112, 26, 11]
	];
	if (typeof WebAssembly != "object" || WebAssembly === null || typeof WebAssembly.validate != "function") {
		browserText = noWasmText;
	} else {
		for (var p = 0; p < probes.length && browserText === null; p++) {
			var valid = false;
			try {
				valid = WebAssembly.validate(new Uint8Array(probes[p]));
			} catch (e) {}
			if (!valid)
				browserText = oldBrowserText;
		}
	}
	if (browserText !== null) {
		window.RufflePlayer.config.polyfills = false;
		return;
	}

	// Without WebGL 2 the player draws in 3D only through WebGPU, if at all:
	// it starts once that is known, or the page says that the movie needs
	// WebGL.
	var canvas = document.createElement("canvas");
	var context = null;
	try {
		context = canvas.getContext("webgl2");
	} catch (e) {}
	if (context) {
		var lose = context.getExtension("WEBGL_lose_context");
		if (lose)
			lose.loseContext();
	} else {
		window.RufflePlayer.config.polyfills = false;
		var adapter = navigator.gpu ? navigator.gpu.requestAdapter().then(function (found) {
			return !!found;
		}, function () {
			return false;
		}) : Promise.resolve(false);
		whenPlaced.push(function () {
			adapter.then(function (has3D) {
				if (!has3D) {
					noWebGL = true;
					show();
				} else if (typeof window.RufflePlayer.newest == "function") {
					window.RufflePlayer.newest().polyfill();
				}
			});
		});
	}
})();
)js";

void Replace(std::string& text, std::string_view mark, const std::string& value) {
  for (std::size_t at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
}

}  // namespace

std::string KPageWatch::ScriptElement(const std::string& movieAddress, const KPageValues& values) {
  std::string script(Script);
  Replace(script, "@MOVIE@", KWebText::EscapeJavaScript(movieAddress));
  Replace(script, "@WIDTH@", values.enableResizing ? "100%" : std::to_string(values.width) + "px");
  Replace(script, "@HEIGHT@",
          values.enableResizing ? "100%" : std::to_string(values.height) + "px");
  std::string out = "<script type=\"text/javascript\">/*<![CDATA[*/\r\n";
  for (char c : script) {
    if (c == '\n') out += '\r';
    out += c;
  }
  out += "/*]]>*/</script>\r\n";
  return out;
}
