(function () {
	var movie = "@MOVIE@";
	var width = "@WIDTH@";
	var height = "@HEIGHT@";
	var playerFolder = "@PLAYER@/";
	var ink = "@INK@";
	// The movie's own notice without WebGL says the same.
	var webGLText = "This movie needs WebGL (3D graphics) in the browser.\nTurn on WebGL or hardware acceleration in the browser's settings, or use another browser.";
	var noWasmText = "This movie needs WebAssembly in the browser, which is turned off or missing here.\nTurn off a strict security mode in the browser's settings, or use another browser.";
	var oldBrowserText = "This movie needs a newer browser: Chrome or Edge 91, Firefox 89, Safari 16.4 or later.\nUpdate the browser, or use another browser.";
	var folder = location.href.replace(/[?#].*$/, "").replace(/[^\/]*$/, "");
	var missing = [];
	var refusedFiles = [];
	var emptyFiles = [];
	var policyForbids = false;
	var connectForbidden = false;
	var refused = 0;
	var empty = false;
	var notMovie = null;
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
		if (refusedFiles.length > 0) {
			var file = refusedFiles[0];
			if (file.status == 401 || file.status == 403)
				return "The movie cannot play: the server of this site does not let visitors load the file " + file.name + " (it answers " + file.status + "). The file's permissions on the site must let everyone read it.";
			return "The movie cannot play: the server of this site did not send the file " + file.name + " (it answers " + file.status + "). Load the page again later; if that does not help, the server must be put right.";
		}
		if (emptyFiles.length == 1)
			return "The movie cannot play: the file " + emptyFiles[0] + " on this site is empty (as after an upload that was broken off). It must be uploaded again.";
		if (emptyFiles.length > 1)
			return "The movie cannot play: the files " + emptyFiles.join(", ") + " on this site are empty (as after an upload that was broken off). They must be uploaded again.";
		if (policyForbids)
			return "The movie cannot play: the security policy of this site (its Content-Security-Policy) forbids WebAssembly, which the movie's player needs. The policy's script-src must allow 'wasm-unsafe-eval'.";
		if (connectForbidden)
			return "The movie cannot play: the security policy of this site (its Content-Security-Policy) forbids fetching files from this site, which the movie's player needs to load the movie and its own parts. The policy's connect-src must allow 'self'.";
		if (refused == 401 || refused == 403)
			return "The movie cannot play: the server of this site does not let visitors load its file " + nameOf(movie) + " (it answers " + refused + "). The file's permissions on the site must let everyone read it.";
		if (refused)
			return "The movie cannot play: the server of this site did not send its file " + nameOf(movie) + " (it answers " + refused + "). Load the page again later; if that does not help, the server must be put right.";
		if (notMovie !== null)
			return "The movie cannot play: the site sent " + notMovie + " instead of its file " + nameOf(movie) + "; most likely the file is missing on this site. It must be uploaded again.";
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
		endLoading();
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

	// While the movie is on the way: a quiet line over the movie's place, on
	// the page's colour that the stage shows until then, says that it is
	// loading, with how much of it has come (of how much, where the server
	// says its size), and a thin bar of the share. It comes only after a
	// second, as a visitor waits for nothing sooner, so that a movie that
	// starts at once shows no line coming and going; it goes when the player
	// has the movie and starts it, or when the page names what keeps the
	// movie from playing.
	var loader = null;
	var loaderText = null;
	var loaderBar = null;
	var loaderDue = false;
	var loadingOver = false;
	var watcher = null;
	var received = 0;
	var total = 0;

	// Bytes as a visitor reads a download's size (1 kB = 1000 bytes).
	function sizeText(bytes) {
		if (bytes < 1000)
			return bytes + " bytes";
		if (bytes < 1000000)
			return Math.floor(bytes / 1000) + " kB";
		return (Math.floor(bytes / 100000) / 10).toFixed(1) + " MB";
	}

	function showLoading() {
		if (!loaderDue || loadingOver || place === null || sentence() !== null)
			return;
		if (loader === null) {
			if (window.getComputedStyle(place).position == "static")
				place.style.position = "relative";
			loader = document.createElement("div");
			loader.setAttribute("id", "ombriskLoading");
			loader.setAttribute("role", "status");
			loader.style.cssText = "position: absolute; left: 0; top: 0; width: 100%; height: 100%; z-index: 1; display: flex; flex-direction: column; align-items: center; justify-content: center; pointer-events: none; font: 13px sans-serif; color: rgba(" + ink + ", 0.8);";
			loaderText = document.createElement("div");
			loader.appendChild(loaderText);
			var track = document.createElement("div");
			track.style.cssText = "width: 160px; height: 3px; margin-top: 8px; background: rgba(" + ink + ", 0.2); visibility: hidden;";
			loaderBar = document.createElement("div");
			loaderBar.style.cssText = "width: 0; height: 100%; background: rgba(" + ink + ", 0.8);";
			track.appendChild(loaderBar);
			loader.appendChild(track);
			place.appendChild(loader);
			// The player's own notice (of a page opened from the disk, say)
			// is not hidden under the line.
			watcher = window.setInterval(function () {
				var players = place.querySelectorAll("ruffle-object, ruffle-embed, ruffle-player");
				for (var i = 0; i < players.length; i++)
					if (players[i].shadowRoot && players[i].shadowRoot.querySelector("#panic, #message-overlay"))
						endLoading();
			}, 500);
		}
		var text = "Loading the movie\u2026";
		if (received > 0)
			text += " " + sizeText(received) + (total > 0 ? " of " + sizeText(total) : "");
		loaderText.textContent = text;
		loaderBar.parentNode.style.visibility = total > 0 ? "visible" : "hidden";
		loaderBar.style.width = (total > 0 ? Math.min(100, 100 * received / total) : 0) + "%";
	}

	function endLoading() {
		loadingOver = true;
		if (watcher !== null)
			window.clearInterval(watcher);
		watcher = null;
		if (loader !== null && loader.parentNode)
			loader.parentNode.removeChild(loader);
		loader = null;
	}

	window.setTimeout(function () {
		loaderDue = true;
		showLoading();
	}, 1000);

	function noteRefused(name, status) {
		for (var i = 0; i < refusedFiles.length; i++)
			if (refusedFiles[i].name == name)
				return;
		refusedFiles.push({ name: name, status: status });
		show();
	}

	function noteEmpty(name) {
		if (emptyFiles.indexOf(name) < 0)
			emptyFiles.push(name);
		show();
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
		showLoading();
		for (var i = 0; i < whenPlaced.length; i++)
			whenPlaced[i]();
	});

	// A script of the page or of the player that did not load: missing when
	// the server says so, or when it is a file on the disk; refused when the
	// server answers otherwise.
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
				else if (!response.ok)
					noteRefused(nameOf(address), response.status);
			}, function () {});
	}, true);

	// A script of the player that loaded without a byte does nothing: the
	// browser's account of its size says so, and the file, fetched once
	// more, confirms it.
	document.addEventListener("load", function (e) {
		var element = e.target;
		if (!element || !element.nodeName || element.nodeName.toLowerCase() != "script" || !element.src)
			return;
		var name = nameOf(element.src);
		if (name.indexOf(playerFolder) != 0 || !fetchFirst || typeof performance == "undefined" || typeof performance.getEntriesByName != "function")
			return;
		var entries = performance.getEntriesByName(element.src);
		if (entries.length == 0 || entries[entries.length - 1].decodedBodySize !== 0)
			return;
		fetchFirst.call(window, element.src).then(function (response) {
			return response.ok ? response.arrayBuffer() : null;
		}).then(function (data) {
			if (data !== null && data.byteLength == 0)
				noteEmpty(name);
		}, function () {});
	}, true);

	// Whether a movie's bytes come to all its header counts, told the bytes
	// as they arrive (`add`) and asked at their end (`whole`, a promise): an
	// uncompressed movie as long as that, a compressed one inflating to it,
	// as it comes, so that nothing of the movie is kept. A movie of another
	// kind, or a browser that cannot inflate, is taken as whole.
	function wholeness() {
		var header = [];
		var count = 0;
		var signature = null;
		var length = 0;
		var inflater = null;
		var inflated = Promise.resolve(true);
		function start() {
			signature = String.fromCharCode(header[0], header[1], header[2]);
			length = (header[4] | (header[5] << 8) | (header[6] << 16) | (header[7] << 24)) >>> 0;
			if (signature != "CWS" || typeof DecompressionStream != "function")
				return;
			var stream = new DecompressionStream("deflate");
			inflater = stream.writable.getWriter();
			var reader = stream.readable.getReader();
			var read = 8;
			function next() {
				return reader.read().then(function (part) {
					if (part.done)
						return read >= length;
					read += part.value.length;
					if (read < length)
						return next();
					reader.cancel().catch(function () {});
					inflater = null;
					return true;
				});
			}
			inflated = next().catch(function () {
				return false;
			});
		}
		return {
			add: function (bytes) {
				var at = 0;
				while (header.length < 8 && at < bytes.length)
					header.push(bytes[at++]);
				count += bytes.length;
				if (header.length < 8)
					return;
				if (signature === null)
					start();
				if (inflater !== null && at < bytes.length)
					inflater.write(bytes.subarray(at)).catch(function () {});
			},
			whole: function () {
				if (header.length < 8)
					return Promise.resolve(false);
				if (signature == "FWS")
					return Promise.resolve(count >= length);
				if (inflater !== null)
					inflater.close().catch(function () {});
				return inflated;
			}
		};
	}

	// What came of the movie the player was sent, read from a copy of the
	// answer as it arrives (the player reads its own), so that the movie is
	// fetched once: the bytes so far, for the loading line; none is an
	// empty file, fewer than its header counts a file cut short; a first
	// byte that starts no movie (a movie starts with FWS, CWS or ZWS), in an
	// answer of a web page's or a text's type, or of text, is what the site
	// sent instead of the movie.
	function watchMovie(response) {
		var type = String(response.headers.get("Content-Type") || "").split(";")[0].replace(/\s+/g, "").toLowerCase();
		var length = Number(response.headers.get("Content-Length"));
		var encoding = String(response.headers.get("Content-Encoding") || "identity").toLowerCase();
		if (length > 0 && isFinite(length) && encoding == "identity")
			total = length;
		showLoading();
		if (!response.body || typeof response.body.getReader != "function")
			return;
		var reader = response.body.getReader();
		var head = [];
		var judged = false;
		var measure = wholeness();
		function judge() {
			judged = true;
			var start = String.fromCharCode.apply(null, head.slice(0, 3));
			if (start == "FWS" || start == "CWS" || start == "ZWS")
				return;
			var text = String.fromCharCode.apply(null, head).replace(/^\uFEFF|^\xEF\xBB\xBF/, "").replace(/^\s+/, "");
			var plain = head.every(function (c) {
				return c >= 32 || c == 9 || c == 10 || c == 13;
			});
			if (type == "text/html" || type == "application/xhtml+xml" || (plain && /^<(!doctype html|html|head|body)\b/i.test(text)))
				notMovie = "a web page";
			else if (/^text\/|[+\/](json|xml|javascript)$/.test(type))
				notMovie = "text of the type " + type;
			else if (plain && type == "")
				notMovie = "text";
			if (notMovie !== null) {
				reader.cancel().catch(function () {});
				show();
			}
		}
		function next() {
			return reader.read().then(function (part) {
				if (part.done) {
					if (received == 0) {
						empty = true;
					} else if (!judged) {
						judge();
					}
					show();
					if (notMovie === null && received > 0)
						return measure.whole().then(function (isWhole) {
							if (!isWhole) {
								cutShort = true;
								show();
							}
						});
					return;
				}
				for (var i = 0; i < part.value.length && head.length < 64; i++)
					head.push(part.value[i]);
				received += part.value.length;
				measure.add(part.value);
				if (!judged && head.length >= 64)
					judge();
				if (notMovie !== null)
					return;
				showLoading();
				return next();
			});
		}
		next().catch(function () {});
	}

	// Whether a file of the player the server sent holds a byte.
	function checkNotEmpty(response, name) {
		if (!response.body || typeof response.body.getReader != "function")
			return;
		var reader = response.body.getReader();
		function next() {
			return reader.read().then(function (part) {
				if (part.done) {
					noteEmpty(name);
				} else if (part.value.length == 0) {
					return next();
				} else {
					reader.cancel().catch(function () {});
				}
			});
		}
		next().catch(function () {});
	}

	// What the player fetches (its WebAssembly module, the movie): a file
	// the server does not have is missing; a file of the player or the movie
	// that the server refuses, or sends without bytes, is named as well, and
	// the movie's bytes are counted as they come.
	if (fetchFirst)
		window.fetch = function () {
			var answer = fetchFirst.apply(window, arguments);
			answer.then(function (response) {
				var name = nameOf(response.url);
				if (response.status == 404 || response.status == 410) {
					noteMissing(response.url);
				} else if (name == nameOf(movie)) {
					if (!response.ok) {
						refused = response.status;
						show();
					} else {
						watchMovie(response.clone());
					}
				} else if (name.indexOf(playerFolder) == 0) {
					if (!response.ok)
						noteRefused(name, response.status);
					else
						checkNotEmpty(response.clone(), name);
				}
			}, function () {});
			return answer;
		};

	// Once the player has read the movie's header it starts the movie.
	window.addEventListener("loadedmetadata", function () {
		endLoading();
	}, true);

	// The player published beside the page runs in browsers whose
	// WebAssembly has the extensions it is built for: a small module of each
	// must be valid. Where one is not, the player would load a build for
	// older browsers that is not published: it is not started, and the page
	// says what the browser lacks. Each module is one function that uses an
	// instruction of its extension.
	// Bulk memory: memory.copy, in a module with a memory.
	var bulkMemoryProbe = [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 5, 3, 1, 0, 1, 10, 14, 1, 12, 0, 65, 0, 65, 0, 65, 0, 252, 10, 0, 0, 11];
	// SIMD: i8x16.splat and i8x16.popcnt, giving a v128.
	var simdProbe = [0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11];
	// Saturating conversions: i32.trunc_sat_f32_s.
	var saturatingConversionProbe = [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 10, 12, 1, 10, 0, 67, 0, 0, 0, 0, 252, 0, 26, 11];
	// Sign extension: i32.extend8_s.
	var signExtensionProbe = [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 10, 8, 1, 6, 0, 65, 0, 192, 26, 11];
	// Reference types: ref.null of funcref.
	var referenceTypesProbe = [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 10, 7, 1, 5, 0, 208, 112, 26, 11];
	var probes = [bulkMemoryProbe, simdProbe, saturatingConversionProbe, signExtensionProbe, referenceTypesProbe];
	// The player takes the movie's elements over of itself unless told not
	// to, before its script runs: where it must not start, or starts only
	// once this page says so.
	function holdPlayer() {
		window.RufflePlayer.config.polyfills = false;
	}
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
		holdPlayer();
		return;
	}

	// A site's Content-Security-Policy whose script-src lacks
	// 'wasm-unsafe-eval' keeps the browser from compiling any WebAssembly:
	// the browser reports the violation, and an empty module, which is
	// valid, is not compiled or not made an instance of (as WebKit refuses
	// it).
	var emptyModule = [0, 97, 115, 109, 1, 0, 0, 0];
	var forbidden = function () {
		policyForbids = true;
		show();
	};
	// A policy whose connect-src forbids the player's fetches (its
	// WebAssembly module, the movie) is reported the same way. A policy
	// that only reports (Content-Security-Policy-Report-Only) forbids
	// nothing.
	document.addEventListener("securitypolicyviolation", function (e) {
		if (e.disposition == "report")
			return;
		var directive = String(e.effectiveDirective || e.violatedDirective).split(" ")[0];
		var name = nameOf(e.blockedURI);
		if (String(e.blockedURI) == "wasm-eval") {
			forbidden();
		} else if (directive == "connect-src" && (name == nameOf(movie) || name.indexOf(playerFolder) == 0)) {
			connectForbidden = true;
			show();
		}
	}, true);
	if (typeof WebAssembly.instantiate == "function")
		WebAssembly.instantiate(new Uint8Array(emptyModule)).then(function () {}, function (e) {
			if (e instanceof WebAssembly.CompileError)
				forbidden();
		});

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
		holdPlayer();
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
