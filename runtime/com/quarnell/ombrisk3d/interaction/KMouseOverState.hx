package com.quarnell.ombrisk3d.interaction;

import com.quarnell.ombrisk3d.geometry.KGeometryInstance;
import com.quarnell.ombrisk3d.geometry.KMouseOverEvent;
import com.quarnell.ombrisk3d.material.KDrawEffects;
import com.quarnell.ombrisk3d.scene.KTimeline;
import com.quarnell.ombrisk3d.spline.KTween;

/**
 * The mouse-over effect of one instance as it plays.
 *
 * The transitions (fill colour, lines colour, move, rotate, scale) run
 * over the event's transition, a number of the scene's frames at its
 * frames per second: while the mouse is over the instance the time of the
 * transition runs forward to its end, and once the mouse has left it runs
 * back to its start, from wherever it had got to. The time t (0 to 1)
 * goes through the event's tween (KTween.EaseValue with its three
 * parameters), and the eased amount a gives
 *   - fill or lines colour: the material's colour blended toward the
 *     event's colour by a;
 *   - move: a x the move added to the animated position;
 *   - rotate: a x the angles added to the animated rotation;
 *   - scale: the animated scale times 1 + a x (factor - 1);
 * the last three act in the animated layer, about the instance's pivot. A
 * transition of 0 frames is done at once.
 *
 * The switches of the drawing modes hold while the mouse is over the
 * instance and end when it leaves; "pause scene" holds the timeline while
 * the mouse is over it.
 */
class KMouseOverState {
	public var instance(default, null):KGeometryInstance;
	public var event(default, null):KMouseOverEvent;
	/** The time of the transition, 0 to 1, and whether the mouse is over the instance. */
	public var time(default, null):Float = 0;
	public var over(default, null):Bool = false;

	var m_timeline:KTimeline;
	/** The time whose amount the instance shows. */
	var m_appliedTime:Float = 0;
	var m_framesPerSecond:Float;

	public function new(instance:KGeometryInstance, timeline:KTimeline, framesPerSecond:Float) {
		this.instance = instance;
		this.event = instance.mouseOver;
		m_timeline = timeline;
		m_framesPerSecond = framesPerSecond < 1 ? 1 : framesPerSecond;
	}

	/** The mouse came over the instance or left it. */
	public function SetOver(over:Bool):Void {
		if (this.over == over)
			return;
		this.over = over;
		switch (event.kind) {
			case KMouseOverEvent.ENABLE_DISABLE:
				ApplySwitch(over);
			case KMouseOverEvent.PAUSE:
				if (m_timeline != null)
					m_timeline.Hold(over);
			default:
				if (event.transition <= 0)
					Advance(0);
		}
	}

	/** Runs the transition on by `seconds`. */
	public function Advance(seconds:Float):Void {
		if (!IsTransition())
			return;
		if (event.transition <= 0) {
			time = over ? 1.0 : 0.0;
		} else {
			var step = seconds * m_framesPerSecond / event.transition;
			time = over ? Math.min(1.0, time + step) : Math.max(0.0, time - step);
		}
		if (time == m_appliedTime)
			return;
		m_appliedTime = time;
		Apply(Amount());
	}

	/** Whether the instance has come to where the mouse sends it (always, for an effect without a transition). */
	public function Settled():Bool {
		return !IsTransition() || time == (over ? 1.0 : 0.0);
	}

	function IsTransition():Bool {
		return event.kind >= KMouseOverEvent.CHANGE_COLOR && event.kind <= KMouseOverEvent.SCALE;
	}

	/** The eased amount at the current time. */
	public function Amount():Float {
		if (time <= 0)
			return 0;
		var p = event.tweenParameters;
		return KTween.EaseValue(event.tween, time, p[0], p[1], p[2]);
	}

	function Effects():KDrawEffects {
		if (instance.effects == null)
			instance.effects = new KDrawEffects();
		return instance.effects;
	}

	function Apply(a:Float):Void {
		var v = event.vector;
		var none = time <= 0;
		switch (event.kind) {
			case KMouseOverEvent.CHANGE_COLOR:
				var e = Effects();
				e.fillColour = event.colour;
				e.fillAmount = a;
			case KMouseOverEvent.CHANGE_LINES_COLOR:
				var e = Effects();
				e.linesColour = event.colour;
				e.linesAmount = a;
			case KMouseOverEvent.MOVE:
				instance.overMove = none ? null : [a * v[0], a * v[1], a * v[2]];
			case KMouseOverEvent.ROTATE:
				instance.overRotate = none ? null : [a * v[0], a * v[1], a * v[2]];
			case KMouseOverEvent.SCALE:
				instance.overScale = none ? null : [1 + a * (v[0] - 1), 1 + a * (v[1] - 1), 1 + a * (v[2] - 1)];
			default:
		}
	}

	function ApplySwitch(on:Bool):Void {
		var e = Effects();
		var state = KDrawEffects.SWITCH_KEEP;
		if (on)
			state = event.mode % 2 == 1 ? KDrawEffects.SWITCH_ON : KDrawEffects.SWITCH_OFF;
		switch (event.mode) {
			case KMouseOverEvent.ENABLE_FILL | KMouseOverEvent.DISABLE_FILL:
				e.fill = state;
			case KMouseOverEvent.ENABLE_LINES | KMouseOverEvent.DISABLE_LINES:
				e.lines = state;
			case KMouseOverEvent.ENABLE_SHAKING_LINES | KMouseOverEvent.DISABLE_SHAKING_LINES:
				e.shakingLines = state;
			case KMouseOverEvent.ENABLE_DISTORTION | KMouseOverEvent.DISABLE_DISTORTION:
				e.distortion = state;
			default:
		}
	}
}
