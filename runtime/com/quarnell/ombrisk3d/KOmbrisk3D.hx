package com.quarnell.ombrisk3d;

import com.quarnell.ombrisk3d.render.KRenderer;
import flash.display.MovieClip;
import flash.display.Stage3D;
import flash.display3D.Context3D;
import flash.events.ErrorEvent;
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.utils.ByteArray;
import flash.utils.Endian;

/**
 * The runtime of a published scene. It starts in three steps, each ending
 * with an event: InitializeStage3D (STAGE3D_INITIALIZATION_FINISHED),
 * SetScene (SET_SCENE_FINISHED) and Initialize (INITIALIZATION_FINISHED);
 * from then on it draws a frame on every frame of the movie clip.
 */
class KOmbrisk3D extends EventDispatcher {
	public static var STAGE3D_INITIALIZATION_FINISHED(default, never):String = "stage3DInitializationFinished";
	public static var SET_SCENE_FINISHED(default, never):String = "setSceneFinished";
	public static var INITIALIZATION_FINISHED(default, never):String = "initializationFinished";

	static var s_languageRuntimeStarted = false;

	var m_clip:MovieClip;
	var m_stage3D:Stage3D;
	var m_context:Context3D;
	var m_renderer:KRenderer;
	var m_scene:KSceneDescription;
	var m_initialized = false;
	var m_framePresented = false;
	var m_drawFailed = false;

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
		m_stage3D.requestContext3D();
	}

	/** Takes the compressed scene data of the movie; SET_SCENE_FINISHED follows when it has been read. */
	public function SetScene(data:ByteArray):Void {
		var inflated = new ByteArray();
		try {
			data.position = 0;
			data.readBytes(inflated, 0, data.length);
			inflated.uncompress();
		} catch (e:Dynamic) {
			KPageReport.Send("scene error: the scene data does not inflate");
			return;
		}
		inflated.endian = Endian.LITTLE_ENDIAN;
		var reader = new KSceneStreamReader();
		var scene = reader.Read(haxe.io.Bytes.ofData(inflated));
		if (scene == null) {
			KPageReport.Send("scene error: " + reader.error);
			return;
		}
		m_scene = scene;
		KPageReport.Send(scene.Summary());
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
		m_initialized = true;
		m_clip.addEventListener(Event.ENTER_FRAME, EnterFrame);
		dispatchEvent(new Event(INITIALIZATION_FINISHED));
	}

	function ConfigureBackBuffer():Bool {
		var header = m_scene.header;
		try {
			m_context.configureBackBuffer(header.StageWidth(), header.StageHeight(), header.antialiasing, true);
		} catch (e:Dynamic) {
			KPageReport.Send('initialize error: no back buffer of ${header.StageWidth()}x${header.StageHeight()}: $e');
			return false;
		}
		return true;
	}

	function Context3DCreated(e:Event):Void {
		var first = m_context == null;
		if (m_renderer != null) {
			try {
				m_renderer.Dispose();
			} catch (error:Dynamic) {
				// Its context is gone and took the resources with it.
			}
		}
		m_renderer = null;
		m_context = m_stage3D.context3D;
		try {
			m_renderer = new KRenderer(m_context);
		} catch (error:Dynamic) {
			KPageReport.Send('stage3D error: $error');
			return;
		}
		if (first) {
			KPageReport.Send("stage3D ready");
			dispatchEvent(new Event(STAGE3D_INITIALIZATION_FINISHED));
		} else if (m_initialized) {
			// The context was lost and made anew: set it up as before.
			ConfigureBackBuffer();
		}
	}

	function Context3DFailed(e:ErrorEvent):Void {
		KPageReport.Send('stage3D error: ${e.text}');
	}

	function EnterFrame(e:Event):Void {
		if (m_renderer == null)
			return;
		try {
			m_renderer.DrawFrame(m_scene.header.background);
		} catch (error:Dynamic) {
			// A lost context throws until the player hands out a new one;
			// the page hears once of each run of failed frames.
			if (!m_drawFailed) {
				m_drawFailed = true;
				KPageReport.Send('render error: $error');
			}
			return;
		}
		m_drawFailed = false;
		if (!m_framePresented) {
			m_framePresented = true;
			KPageReport.Send("frame presented");
		}
	}
}
