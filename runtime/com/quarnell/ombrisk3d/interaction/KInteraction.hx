package com.quarnell.ombrisk3d.interaction;

import com.quarnell.ombrisk3d.camera.KCamera;
import com.quarnell.ombrisk3d.geometry.KClickEvent;
import com.quarnell.ombrisk3d.geometry.KGeometryInstance;
import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.scene.KScene;
import com.quarnell.ombrisk3d.scene.KSceneHeader;
import com.quarnell.ombrisk3d.scene.KTimeline;

/**
 * The mouse in a playing scene: what is under it, what a click on it does,
 * what moving over it does, and the controls of the camera the movie looks
 * through.
 *
 * The instance under the mouse is the nearest one hit (KPicker) in the
 * view the movie shows; it is looked for once a frame, after the scene has
 * been evaluated, so that animated objects pass under a still mouse too,
 * unless nothing has moved since the last look (the mouse, the frame, the
 * view and every mouse-over transition the same). The mouse is over
 * nothing while it is off the stage.
 *
 * A click is a press and a release on the same instance with the mouse
 * moved less than CLICK_SLOP pixels between them (a longer way is a drag).
 * A link click opens its address in its target window when KLinkCheck
 * allows it and tells the page why not otherwise; a photo-target click
 * flies the view to its camera (KViewFlight), which the movie then looks
 * through, with that camera's own controls.
 *
 * Mouse-over effects play as KMouseOverState says. With the header's API
 * mouse events flag the host gets, for the instance under the mouse,
 * EVENT_OVER and EVENT_OUT as the mouse comes and goes, EVENT_DOWN and
 * EVENT_UP on a press and a release, and EVENT_CLICK on a click, each with
 * the instance's id as the stream carries it.
 *
 * A frame runs: Advance (the clock of the effects and the flight), the
 * scene's SetFrame, then AfterFrame (the view the movie shows and what is
 * under the mouse).
 */
class KInteraction {
	public static inline var EVENT_CLICK = "objectClick";
	public static inline var EVENT_DOWN = "objectMouseDown";
	public static inline var EVENT_UP = "objectMouseUp";
	public static inline var EVENT_OVER = "objectMouseOver";
	public static inline var EVENT_OUT = "objectMouseOut";

	/** How far, in pixels, the mouse may move between press and release of a click. */
	public static inline var CLICK_SLOP = 4.0;

	public var scene(default, null):KScene;
	/** The instance under the mouse, or null. */
	public var hovered(default, null):KGeometryInstance = null;
	/** The camera the movie looks through (null for the static view), its controls, and the flight to another one. */
	public var camera(default, null):KCamera;
	public var input(default, null):KCameraInput = null;
	public var flight(default, null):KViewFlight = null;

	var m_host:KInteractionHost;
	var m_timeline:KTimeline;
	var m_picker = new KPicker();
	var m_states = new Map<KGeometryInstance, KMouseOverState>();
	var m_apiEvents:Bool;
	var m_needsPicking:Bool;
	var m_width = 1;
	var m_height = 1;
	var m_originX = 0;
	var m_originY = 0;

	/** The mouse: on the stage, where, and the press (where it was, and on what). */
	var m_inside = false;
	/** The mouse did something since the last AfterFrame (which the frame after it must show). */
	var m_mouseActed = false;
	var m_x = 0.0;
	var m_y = 0.0;
	var m_pressed = false;
	var m_pressX = 0.0;
	var m_pressY = 0.0;
	var m_lastX = 0.0;
	var m_lastY = 0.0;
	var m_pressedOn:KGeometryInstance = null;
	var m_dragged = false;

	/** What the last look under the mouse saw: the mouse, the frame and the view; and whether every transition had come to rest. */
	var m_looked:Array<Float> = null;
	var m_settled = false;

	public function new(scene:KScene, timeline:KTimeline, host:KInteractionHost) {
		this.scene = scene;
		m_timeline = timeline;
		m_host = host;
		m_apiEvents = (scene.header.flags & KSceneHeader.FLAG_MOUSE_EVENTS) != 0;
		m_needsPicking = m_apiEvents;
		var fps = scene.header.framesPerSecond;
		for (i in scene.instances) {
			if (i.click != null)
				m_needsPicking = true;
			if (i.mouseOver != null) {
				m_needsPicking = true;
				m_states.set(i, new KMouseOverState(i, timeline, fps));
			}
		}
		LookThrough(scene.startCamera);
		var h = scene.header;
		SetViewSize(h.StageWidth(), h.StageHeight());
	}

	/** The size of the view in stage pixels (the back buffer's). */
	public function SetViewSize(width:Int, height:Int):Void {
		m_width = width < 1 ? 1 : width;
		m_height = height < 1 ? 1 : height;
	}

	/** Where the view's top left corner is on the stage: a back buffer smaller than the stage sits in its middle. */
	public function SetViewOrigin(x:Int, y:Int):Void {
		m_originX = x;
		m_originY = y;
	}

	function LookThrough(c:KCamera):Void {
		camera = c;
		input = KCameraInput.Takes(c) ? new KCameraInput(c) : null;
	}

	// ------------------------------------------------------------------
	// The mouse, in stage pixels

	public function MouseMove(x:Float, y:Float):Void {
		m_inside = true;
		m_mouseActed = true;
		m_x = x;
		m_y = y;
		if (m_timeline != null)
			m_timeline.MouseOver(true);
		if (!m_pressed)
			return;
		if (Math.abs(x - m_pressX) >= CLICK_SLOP || Math.abs(y - m_pressY) >= CLICK_SLOP)
			m_dragged = true;
		DragBy(x - m_lastX, y - m_lastY);
		m_lastX = x;
		m_lastY = y;
	}

	public function MouseLeave():Void {
		m_inside = false;
		m_mouseActed = true;
		m_pressed = false;
		m_looked = null;
		if (m_timeline != null)
			m_timeline.MouseOver(false);
		SetHovered(null);
	}

	/** A press at (x, y). */
	public function MouseDown(x:Float, y:Float):Void {
		m_inside = true;
		m_mouseActed = true;
		m_x = m_pressX = m_lastX = x;
		m_y = m_pressY = m_lastY = y;
		m_pressed = true;
		m_dragged = false;
		var under = PickAt(x, y);
		m_pressedOn = under;
		if (under != null && m_apiEvents)
			m_host.DispatchObjectEvent(EVENT_DOWN, under.id, x, y);
	}

	public function MouseUp(x:Float, y:Float):Void {
		m_mouseActed = true;
		if (!m_pressed)
			return;
		m_pressed = false;
		var under = PickAt(x, y);
		if (under != null && m_apiEvents)
			m_host.DispatchObjectEvent(EVENT_UP, under.id, x, y);
		var click = !m_dragged && Math.abs(x - m_pressX) < CLICK_SLOP && Math.abs(y - m_pressY) < CLICK_SLOP;
		if (click && under != null && under == m_pressedOn)
			Click(under, x, y);
		m_pressedOn = null;
	}

	/** Wheel steps: positive turns away from the user (towards the scene). */
	public function Wheel(delta:Float):Void {
		m_mouseActed = true;
		if (input == null || flight != null || delta == 0)
			return;
		input.Wheel(delta > 0 ? 1 : -1);
	}

	function DragBy(dx:Float, dy:Float):Void {
		if (input == null || flight != null || (dx == 0 && dy == 0))
			return;
		input.Drag(dx, dy);
	}

	// ------------------------------------------------------------------
	// Clicks

	function Click(instance:KGeometryInstance, x:Float, y:Float):Void {
		if (m_apiEvents)
			m_host.DispatchObjectEvent(EVENT_CLICK, instance.id, x, y);
		var click = instance.click;
		if (click == null)
			return;
		switch (click.type) {
			case KClickEvent.NAVIGATE_TO_URL:
				var refusal = KLinkCheck.Refusal(click.url);
				if (refusal != null)
					m_host.Report('link refused: instance ${instance.id}: $refusal');
				else
					m_host.Navigate(KLinkCheck.Clean(click.url), KLinkCheck.TargetName(click.linkTarget));
			case KClickEvent.PHOTO_TARGET:
				var target = scene.GetCamera(click.cameraId);
				if (target == null) {
					m_host.Report('click note: instance ${instance.id} flies to camera ${click.cameraId}, which is not in the scene');
					return;
				}
				flight = new KViewFlight(scene.view, scene.projection, target, click.transition, scene.header.framesPerSecond);
			default:
		}
	}

	// ------------------------------------------------------------------
	// Frames

	/** Runs the effects and the flight on by `seconds`; before the scene's SetFrame. */
	public function Advance(seconds:Float):Void {
		for (state in m_states)
			state.Advance(seconds);
		if (flight != null)
			flight.Advance(seconds);
		else if (input != null && !m_pressed && (m_timeline == null || !m_timeline.stopped))
			input.Spin(seconds * Math.max(1, scene.header.framesPerSecond));
	}

	/**
	 * Whether the interaction leaves the scene as it stood at the last
	 * AfterFrame: no flight, no camera input (whose presentation spin turns
	 * the view), nothing the mouse did since, no button held, the mouse over
	 * nothing that could react, and every mouse-over change at its end.
	 * Advance and AfterFrame then change nothing.
	 */
	public function Idle():Bool {
		if (flight != null || input != null || m_mouseActed || m_pressed || (m_inside && m_needsPicking))
			return false;
		for (state in m_states)
			if (!state.Settled())
				return false;
		return true;
	}

	/** After the scene's SetFrame: sets the view the movie shows, then finds what is under the mouse. */
	public function AfterFrame():Void {
		m_mouseActed = false;
		ApplyView();
		if (!m_inside || !m_needsPicking)
			return;
		var looked = [m_x, m_y, scene.frame].concat([for (i in 0...16) scene.view.e[i]]);
		var same = m_looked != null && m_settled;
		for (i in 0...looked.length)
			if (same && looked[i] != m_looked[i])
				same = false;
		if (same)
			return;
		SetHovered(PickAt(m_x, m_y));
		m_looked = looked;
		m_settled = true;
		for (state in m_states)
			if (!state.Settled())
				m_settled = false;
	}

	function ApplyView():Void {
		if (flight != null) {
			var to = flight.camera;
			var view = flight.View(to.view);
			var projection = flight.Projection(to.GetProjection(scene.GetAspect(), scene.header.nearZ, scene.header.farZ));
			if (flight.Arrived()) {
				LookThrough(to);
				flight = null;
			}
			scene.SetView(view, projection);
			return;
		}
		if (camera != scene.startCamera && camera != null)
			scene.SetView(camera.view, camera.GetProjection(scene.GetAspect(), scene.header.nearZ, scene.header.farZ));
		if (input != null)
			scene.SetView(input.Apply(scene.view, scene.frame), scene.projection);
	}

	function PickAt(x:Float, y:Float):KGeometryInstance {
		if (!m_needsPicking)
			return null;
		// Around a view smaller than the stage the mouse is over nothing.
		var viewX = 2 * (x - m_originX) / m_width - 1;
		var viewY = 1 - 2 * (y - m_originY) / m_height;
		if (viewX < -1 || viewX > 1 || viewY < -1 || viewY > 1)
			return null;
		var hit = m_picker.Pick(scene, viewX, viewY);
		return hit == null ? null : hit.instance;
	}

	function SetHovered(instance:KGeometryInstance):Void {
		if (instance == hovered)
			return;
		var before = hovered;
		hovered = instance;
		if (before != null) {
			var state = m_states.get(before);
			if (state != null)
				state.SetOver(false);
			if (m_apiEvents)
				m_host.DispatchObjectEvent(EVENT_OUT, before.id, m_x, m_y);
		}
		if (instance != null) {
			var state = m_states.get(instance);
			if (state != null)
				state.SetOver(true);
			if (m_apiEvents)
				m_host.DispatchObjectEvent(EVENT_OVER, instance.id, m_x, m_y);
		}
	}

	/** Forgets what the picking kept of the meshes (after they were built anew). */
	public function MeshesChanged():Void {
		m_picker.Clear();
	}
}
