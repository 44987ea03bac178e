package com.quarnell.ombrisk3d;

import com.quarnell.ombrisk3d.render.KBackBufferSize;
import com.quarnell.ombrisk3d.render.KRenderer;
import com.quarnell.ombrisk3d.scene.KScene;
import com.quarnell.ombrisk3d.scene.KSceneHeader;
import com.quarnell.ombrisk3d.scene.KSceneStreamReader;
import com.quarnell.ombrisk3d.scene.KTimeline;
import com.quarnell.ombrisk3d.texture.KTexture;
import flash.display.MovieClip;
import flash.display.Stage3D;
import flash.display3D.Context3D;
import flash.errors.Error;
import flash.events.ErrorEvent;
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.utils.ByteArray;
import flash.utils.Endian;

/**
 * The runtime of a published scene. It starts in three steps, each ending
 * with an event: InitializeStage3D (STAGE3D_INITIALIZATION_FINISHED),
 * SetScene (SET_SCENE_FINISHED, once the scene is read, its texture images
 * decoded and its meshes built) and Initialize (INITIALIZATION_FINISHED,
 * once the back buffer is set up and the timeline started); from then on
 * it evaluates the scene at the timeline's frame and draws it on every
 * frame of the movie clip.
 *
 * The mouse acts on the scene as KInteraction says; with the scene's API
 * mouse events setting on, the runtime sends a KObjectMouseEvent for
 * every mouse event on an instance.
 *
 * Every failure reaches the page as a line with " error: " in it. Errors
 * are caught as the player's own error type (the scene reader's
 * KStreamError is one): a catch of any value would have the language
 * runtime wrap it and ask for a stack trace, which players without stack
 * traces cannot give.
 */
class KOmbrisk3D extends EventDispatcher {
	public static var STAGE3D_INITIALIZATION_FINISHED(default, never):String = "stage3DInitializationFinished";
	public static var SET_SCENE_FINISHED(default, never):String = "setSceneFinished";
	public static var INITIALIZATION_FINISHED(default, never):String = "initializationFinished";

	/**
	 * The sides a back buffer can have: Stage3D refuses smaller ones; the
	 * extended profiles draw up to 4096 pixels a side, every profile up to
	 * 2048. Larger ones are not asked for: a player may stop altogether on
	 * one larger than its graphics can hold, instead of refusing it.
	 */
	public static inline var MIN_BACK_BUFFER_SIDE = KBackBufferSize.MIN_SIDE;
	public static inline var MAX_BACK_BUFFER_SIDE = 4096;
	public static inline var BASELINE_BACK_BUFFER_SIDE = 2048;
	/** The profile asked for first, which draws the larger back buffers; then the player's default. */
	public static inline var EXTENDED_PROFILE = "baselineExtended";
	/** The FlashVars value of the frame to show and stop at. */
	public static inline var TEST_FRAME_PARAMETER = "ombriskFrame";
	/** The FlashVars value that has the movie run as fast as the player lets it and report its frame rate. */
	public static inline var TEST_MEASURE_PARAMETER = "ombriskMeasure";
	/** How long one figure of the frame rate is measured, in milliseconds. */
	static inline var MEASURE_SPAN = 3000;
	/**
	 * How long the runtime waits for the Stage3D context it asked for: at
	 * least this many milliseconds and frames. A player without 3D graphics
	 * may neither hand one out nor say that it cannot (one without WebGL
	 * tries again on every frame and tells the movie nothing).
	 */
	public static inline var CONTEXT_WAIT_MS = 3000;
	public static inline var CONTEXT_WAIT_FRAMES = 12;
	/**
	 * The frame rate of a movie that has no context: nothing plays, and a
	 * player that tries again on every frame (and says so each time) tries
	 * once in five seconds. The notice still follows the stage's size at
	 * once.
	 */
	public static inline var NO_CONTEXT_FRAME_RATE = 0.2;

	static var s_languageRuntimeStarted = false;

	var m_clip:MovieClip;
	var m_stage3D:Stage3D;
	var m_context:Context3D;
	var m_renderer:KRenderer;
	var m_scene:KScene;
	var m_timeline:KTimeline;
	var m_interaction:KMovieInteraction;
	/** The back buffer's size and its top left corner on the stage: the view the mouse points into. */
	var m_viewWidth = 0;
	var m_viewHeight = 0;
	var m_viewX = 0;
	var m_viewY = 0;
	/** The largest side the player grants a back buffer. */
	var m_maxBackBufferSide = MAX_BACK_BUFFER_SIDE;
	/** The player's clock at the last frame, in milliseconds. */
	var m_lastTime = 0;
	/** The scene being set: its textures being decoded (how many are still out), then its meshes being built (how many are). */
	var m_building:KScene;
	var m_decoders:Array<KTextureDecoder> = [];
	var m_decoding = 0;
	var m_decoded = 0;
	var m_built = 0;
	var m_initialized = false;
	var m_framePresented = false;
	var m_drawFailed = false;
	/** Measuring the frame rate: the frames drawn since and the time it started (0 when not measuring). */
	var m_measuredFrames = 0;
	var m_measureStart = 0;
	/** Waiting for the context: when it was asked for and the frames since, and whether of the extended profile; then whether there is none, and what says so. */
	var m_contextAsked = 0;
	var m_extendedAsked = false;
	var m_contextWaitFrames = 0;
	var m_noContext = false;
	var m_notice:KNoContextNotice;

	public function new(clip:MovieClip) {
		super();
		#if swc
		// In a developer's project nothing else starts the language runtime
		// that this library is written in.
		if (!s_languageRuntimeStarted) {
			s_languageRuntimeStarted = true;
			var boot:Dynamic = untyped __global__["flash.utils.getDefinitionByName"]("haxe");
			boot.initSwc(clip);
		}
		#end
		m_clip = clip;
	}

	/** Asks the player for a Stage3D context; STAGE3D_INITIALIZATION_FINISHED follows once there is one. */
	public function InitializeStage3D():Void {
		var stage = m_clip.stage;
		if (stage == null || stage.stage3Ds.length == 0) {
			KPageReport.Send("stage3D error: the movie has no Stage3D");
			return;
		}
		m_stage3D = stage.stage3Ds[0];
		m_stage3D.addEventListener(Event.CONTEXT3D_CREATE, Context3DCreated);
		m_stage3D.addEventListener(ErrorEvent.ERROR, Context3DFailed);
		m_clip.addEventListener(Event.ENTER_FRAME, WaitForContext);
		RequestContext(true);
	}

	/**
	 * Asks for a context of the extended profile, or of the player's
	 * default one. A player that has no extended profile, or none on this
	 * machine, refuses it at once or with an error event; the default one
	 * is asked for then.
	 */
	function RequestContext(extended:Bool):Void {
		m_extendedAsked = extended;
		m_contextAsked = flash.Lib.getTimer();
		m_contextWaitFrames = 0;
		try {
			if (extended)
				m_stage3D.requestContext3D("auto", cast EXTENDED_PROFILE);
			else
				m_stage3D.requestContext3D();
		} catch (e:Error) {
			ContextRefused(e.message);
		}
	}

	/** The context asked for is refused: the default profile is asked for after the extended one, else there is none. */
	function ContextRefused(reason:String):Void {
		if (!m_extendedAsked) {
			NoContext(reason);
			return;
		}
		KPageReport.Send('stage3D note: no context of the $EXTENDED_PROFILE profile ($reason); asking for the default one');
		RequestContext(false);
	}

	function WaitForContext(e:Event):Void {
		if (m_context != null) {
			m_clip.removeEventListener(Event.ENTER_FRAME, WaitForContext);
			return;
		}
		m_contextWaitFrames++;
		if (m_contextWaitFrames >= CONTEXT_WAIT_FRAMES && flash.Lib.getTimer() - m_contextAsked >= CONTEXT_WAIT_MS)
			NoContext('none came in ${CONTEXT_WAIT_MS} ms');
	}

	/**
	 * The player gives no context: the page hears it once, the movie shows
	 * in its rectangle that it needs WebGL, and stops asking and waiting; it
	 * slows down to a frame in a few seconds, since nothing plays.
	 */
	function NoContext(reason:String):Void {
		if (m_noContext || m_context != null)
			return;
		m_noContext = true;
		m_clip.removeEventListener(Event.ENTER_FRAME, WaitForContext);
		if (m_stage3D != null) {
			m_stage3D.removeEventListener(Event.CONTEXT3D_CREATE, Context3DCreated);
			m_stage3D.removeEventListener(ErrorEvent.ERROR, Context3DFailed);
		}
		KPageReport.Send('stage3D error: no 3D graphics context (WebGL): $reason');
		var stage = m_clip.stage;
		if (stage != null) {
			m_notice = new KNoContextNotice(stage);
			m_clip.addChild(m_notice);
			try {
				stage.frameRate = NO_CONTEXT_FRAME_RATE;
			} catch (e:Error) {
				// A player that keeps its rate shows the notice all the same.
			}
		}
	}

	/** Takes the compressed scene data of the movie; SET_SCENE_FINISHED follows when it has been read and its meshes built. */
	public function SetScene(data:ByteArray):Void {
		if (data == null || data.length == 0) {
			// Some players inflate nothing to nothing without complaint.
			KPageReport.Send("scene error: the movie carries no scene data");
			return;
		}
		var inflated = new ByteArray();
		try {
			data.position = 0;
			data.readBytes(inflated, 0, data.length);
			inflated.uncompress();
		} catch (e:Error) {
			KPageReport.Send("scene error: the scene data does not inflate");
			return;
		}
		inflated.endian = Endian.LITTLE_ENDIAN;
		var reader = new KSceneStreamReader();
		var scene:KScene = null;
		try {
			scene = reader.Read(haxe.io.Bytes.ofData(inflated));
		} catch (e:Error) {
			KPageReport.Send('scene error: ${e.message}');
			return;
		}
		if (scene == null) {
			KPageReport.Send("scene error: " + reader.error);
			return;
		}
		KPageReport.Send(scene.Summary());
		for (note in scene.notes)
			KPageReport.Send('scene note: $note');
		m_building = scene;
		m_built = 0;
		DecodeTextures();
	}

	/**
	 * Hands every texture image to the player's image loader; the meshes
	 * are built once all have answered. An image that does not decode, or
	 * that the loader gives no picture of in bounded time, leaves its
	 * texture without a picture and the scene plays on; each frame until
	 * then asks the loaders that are still out (KTextureDecoder.Check).
	 */
	function DecodeTextures():Void {
		var textures = m_building.textures;
		m_decoding = textures.length;
		m_decoded = 0;
		if (m_decoding == 0) {
			BuildResources();
			return;
		}
		// Held until they answer: a loader that nothing refers to may go before it has.
		m_decoders = [for (t in textures) new KTextureDecoder(t, TextureDecoded)];
		m_clip.addEventListener(Event.ENTER_FRAME, CheckDecoders);
		for (d in m_decoders)
			d.Start();
	}

	function CheckDecoders(e:Event):Void {
		var now = flash.Lib.getTimer();
		for (d in m_decoders.copy())
			d.Check(now);
	}

	/** A texture's image has decoded (`error` null) or failed to. */
	function TextureDecoded(texture:KTexture, error:String):Void {
		if (m_building == null || m_building.textures.indexOf(texture) < 0)
			return;
		if (error != null)
			KPageReport.Send('texture error: texture ${texture.id} did not decode: $error');
		else
			m_decoded++;
		if (--m_decoding == 0) {
			m_clip.removeEventListener(Event.ENTER_FRAME, CheckDecoders);
			m_decoders = [];
			KPageReport.Send('textures decoded: $m_decoded of ${m_building.textures.length}');
			BuildResources();
		}
	}

	function BuildResources():Void {
		if (m_building.resources.length == 0)
			SceneBuilt();
		else
			m_clip.addEventListener(Event.ENTER_FRAME, BuildNextResource);
	}

	/**
	 * Builds one mesh a frame: a player gives each run of the movie's code a
	 * few seconds, and a scene of large meshes takes longer than that.
	 */
	function BuildNextResource(e:Event):Void {
		var error:String = null;
		try {
			error = m_building.BuildResource(m_built);
		} catch (caught:Error) {
			error = caught.message;
		}
		if (error != null) {
			m_clip.removeEventListener(Event.ENTER_FRAME, BuildNextResource);
			KPageReport.Send('scene error: $error');
			return;
		}
		if (++m_built < m_building.resources.length)
			return;
		m_clip.removeEventListener(Event.ENTER_FRAME, BuildNextResource);
		KPageReport.Send(m_building.GeometrySummary());
		SceneBuilt();
	}

	function SceneBuilt():Void {
		m_scene = m_building;
		m_building = null;
		dispatchEvent(new Event(SET_SCENE_FINISHED));
	}

	/** Sets the back buffer up for the scene and starts drawing; INITIALIZATION_FINISHED follows. */
	public function Initialize():Void {
		if (m_context == null || m_scene == null) {
			KPageReport.Send("initialize error: " + (m_context == null ? "no Stage3D context" : "no scene"));
			return;
		}
		if (!ConfigureBackBuffer())
			return;
		m_timeline = new KTimeline(m_scene.header);
		m_timeline.Start();
		var shown = TestFrame();
		if (shown != null)
			m_timeline.ShowAndStop(shown);
		if (TestParameter(TEST_MEASURE_PARAMETER) != null && m_clip.stage != null) {
			m_clip.stage.frameRate = 1000;
			m_measureStart = flash.Lib.getTimer();
		}
		m_interaction = new KMovieInteraction(m_scene, m_timeline, m_clip.stage, this);
		SetInteractionView();
		try {
			m_scene.SetFrame(m_timeline.frame);
			m_interaction.interaction.AfterFrame();
		} catch (e:Error) {
			KPageReport.Send('initialize error: the scene cannot be evaluated: ${e.message}');
			return;
		}
		if ((m_scene.header.flags & KSceneHeader.FLAG_RESIZE) != 0 && m_clip.stage != null)
			m_clip.stage.addEventListener(Event.RESIZE, StageResized);
		KPageReport.Send(TimelineSummary());
		m_initialized = true;
		m_lastTime = flash.Lib.getTimer();
		m_clip.addEventListener(Event.ENTER_FRAME, EnterFrame);
		dispatchEvent(new Event(INITIALIZATION_FINISHED));
	}

	/** One line for the page: how the timeline runs. */
	function TimelineSummary():String {
		var t = m_timeline;
		var how = [];
		if (t.playAfterLoad)
			how.push("after load");
		if (t.playOnMouseOver)
			how.push("on mouse over");
		if (t.loop)
			how.push("in a loop");
		return 'timeline: ${t.totalFrames} frames at ${t.framesPerSecond} fps, ' + (how.length == 0 ? "still" : 'plays ${how.join(", ")}')
			+ (t.stopped ? ', shown at frame ${t.frame}' : (t.playing ? ", playing" : ", paused"));
	}

	/**
	 * The frame the page asks to show and stop at (FlashVars
	 * ombriskFrame=<frame>), so that tests see a frame that does not move;
	 * null without it or for a value that is no frame.
	 */
	function TestFrame():Null<Float> {
		var text = TestParameter(TEST_FRAME_PARAMETER);
		if (text == null)
			return null;
		var frame = Std.parseFloat(text);
		return Math.isNaN(frame) || !Math.isFinite(frame) ? null : frame;
	}

	/** A FlashVars value of the page, or null. */
	function TestParameter(name:String):String {
		var info = m_clip.root != null ? m_clip.root.loaderInfo : m_clip.loaderInfo;
		if (info == null || info.parameters == null)
			return null;
		return Reflect.field(info.parameters, name);
	}

	/**
	 * While measuring: one more frame drawn; every few seconds the page
	 * hears the rate, what the last frame asked of the player and where the
	 * span's frames spent their time (KFrameTimes).
	 */
	function CountFrame():Void {
		m_measuredFrames++;
		var now = flash.Lib.getTimer();
		if (now - m_measureStart < MEASURE_SPAN)
			return;
		var rate = Math.round(10000.0 * m_measuredFrames / (now - m_measureStart)) / 10;
		KPageReport.Send('frame rate: $rate fps over $m_measuredFrames frames');
		if (m_renderer != null) {
			KPageReport.Send('frame work: ' + m_renderer.Work().Summary());
			KPageReport.Send(m_renderer.times.Summary());
			m_renderer.times.Clear();
		}
		m_measuredFrames = 0;
		m_measureStart = now;
	}

	/** With the resize flag the back buffer follows the stage, and the projection its aspect. */
	function StageResized(e:Event):Void {
		ConfigureBackBuffer();
	}

	/**
	 * Sets the back buffer up for the stage (the header's, or with the resize
	 * flag the player's): of the stage's size where the player grants it,
	 * else as large as it grants, whole and in the middle of the stage.
	 */
	function ConfigureBackBuffer():Bool {
		var header = m_scene.header;
		var stageWidth = header.StageWidth();
		var stageHeight = header.StageHeight();
		var stage = m_clip.stage;
		var resizes = (header.flags & KSceneHeader.FLAG_RESIZE) != 0 && stage != null && stage.stageWidth > 0 && stage.stageHeight > 0;
		if (resizes) {
			stageWidth = stage.stageWidth;
			stageHeight = stage.stageHeight;
		}
		var size = KBackBufferSize.Fit(stageWidth, stageHeight, m_maxBackBufferSide);
		var refusal = SetBackBuffer(size);
		if (refusal != null && m_maxBackBufferSide > BASELINE_BACK_BUFFER_SIDE
			&& (size.width > BASELINE_BACK_BUFFER_SIDE || size.height > BASELINE_BACK_BUFFER_SIDE)) {
			// A player of the default profile only: it draws every later
			// back buffer at most as large as that one takes.
			KPageReport.Send('stage3D note: no back buffer of ${size.width}x${size.height} ($refusal); '
				+ 'the player draws at most $BASELINE_BACK_BUFFER_SIDE pixels a side');
			m_maxBackBufferSide = BASELINE_BACK_BUFFER_SIDE;
			size = KBackBufferSize.Fit(stageWidth, stageHeight, m_maxBackBufferSide);
			refusal = SetBackBuffer(size);
		}
		if (refusal != null) {
			KPageReport.Send('initialize error: no back buffer of ${size.width}x${size.height}: $refusal');
			return false;
		}
		m_viewX = size.x;
		m_viewY = size.y;
		try {
			m_stage3D.x = m_viewX;
			m_stage3D.y = m_viewY;
		} catch (e:Error) {
			// Players place a Stage3D only so far from the stage's corner.
			KPageReport.Send('stage3D note: the back buffer cannot be put at ${m_viewX},${m_viewY} (${e.message}); it stays at the corner');
			m_viewX = m_viewY = 0;
			m_stage3D.x = m_stage3D.y = 0;
		}
		if (size.width != stageWidth || size.height != stageHeight)
			KPageReport.Send('stage3D note: the stage of ${stageWidth}x${stageHeight} takes a back buffer of ${size.width}x${size.height} '
				+ 'at ${m_viewX},${m_viewY} (the player draws $MIN_BACK_BUFFER_SIDE to $m_maxBackBufferSide pixels a side)');
		if (resizes)
			m_scene.SetViewSize(size.width, size.height);
		m_viewWidth = size.width;
		m_viewHeight = size.height;
		if (m_interaction != null)
			SetInteractionView();
		if (m_renderer != null)
			m_renderer.SetSize(size.width, size.height);
		return true;
	}

	/** Sets the back buffer up at `size`; the player's reason when it refuses, else null. */
	function SetBackBuffer(size:KBackBufferSize):String {
		try {
			m_context.configureBackBuffer(size.width, size.height, Antialiasing(m_scene.header.antialiasing), true);
		} catch (e:Error) {
			return e.message;
		}
		return null;
	}

	/** The mouse points into the back buffer where it lies on the stage. */
	function SetInteractionView():Void {
		m_interaction.interaction.SetViewSize(m_viewWidth, m_viewHeight);
		m_interaction.interaction.SetViewOrigin(m_viewX, m_viewY);
	}

	/** The header's antialiasing as Stage3D takes it: 0, 2, 4 or 16 as they are, anything else off. */
	public static function Antialiasing(value:Int):Int {
		return value == 2 || value == 4 || value == 16 ? value : 0;
	}

	function Context3DCreated(e:Event):Void {
		var first = m_context == null;
		if (m_renderer != null) {
			try {
				m_renderer.Dispose();
			} catch (error:Error) {
				// Its context is gone and took the resources with it.
			}
		}
		m_renderer = null;
		m_context = m_stage3D.context3D;
		try {
			m_renderer = new KRenderer(m_context);
		} catch (error:Error) {
			KPageReport.Send('stage3D error: ${error.message}');
			return;
		}
		if (first) {
			KPageReport.Send("stage3D ready");
			dispatchEvent(new Event(STAGE3D_INITIALIZATION_FINISHED));
		} else if (m_initialized) {
			// The context was lost and made anew: set it up as before; the
			// new renderer uploads the meshes again.
			ConfigureBackBuffer();
		}
	}

	function Context3DFailed(e:ErrorEvent):Void {
		if (m_context == null)
			ContextRefused(e.text);
		else
			KPageReport.Send('stage3D error: ${e.text}');
	}

	function EnterFrame(e:Event):Void {
		var now = flash.Lib.getTimer();
		var seconds = (now - m_lastTime) / 1000.0;
		var frame = m_timeline.Advance(seconds);
		var interval = now - m_lastTime;
		m_lastTime = now;
		// A scene that stands still, or a timeline that stays on its frame, with
		// nothing the mouse moves, shows the last frame again.
		var again = m_renderer != null && m_renderer.CanDrawAgain() && (m_scene.IsStill() || frame == m_scene.frame)
			&& m_interaction.interaction.Idle();
		try {
			if (!again) {
				m_interaction.interaction.Advance(seconds);
				m_scene.SetFrame(frame);
				m_interaction.interaction.AfterFrame();
			}
			if (m_measureStart != 0 && m_renderer != null) {
				m_renderer.times.tracks += flash.Lib.getTimer() - now;
				var fps = m_scene.header.framesPerSecond;
				m_renderer.times.AddInterval(interval, fps > 0 ? 1000.0 / fps : 0.0);
			}
		} catch (error:Error) {
			if (!m_drawFailed) {
				m_drawFailed = true;
				KPageReport.Send('render error: ${error.message}');
			}
			return;
		}
		if (m_renderer == null)
			return;
		try {
			if (again)
				m_renderer.DrawAgain();
			else
				m_renderer.DrawFrame(m_scene);
		} catch (error:Error) {
			// A lost context throws until the player hands out a new one;
			// the page hears once of each run of failed frames.
			if (!m_drawFailed) {
				m_drawFailed = true;
				KPageReport.Send('render error: ${error.message}');
			}
			return;
		}
		m_drawFailed = false;
		if (m_measureStart != 0)
			CountFrame();
		if (!m_framePresented) {
			m_framePresented = true;
			KPageReport.Send("frame presented");
		}
	}
}
