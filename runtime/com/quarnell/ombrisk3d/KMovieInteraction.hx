package com.quarnell.ombrisk3d;

import com.quarnell.ombrisk3d.interaction.KInteraction;
import com.quarnell.ombrisk3d.interaction.KInteractionHost;
import com.quarnell.ombrisk3d.scene.KScene;
import com.quarnell.ombrisk3d.scene.KTimeline;
import flash.display.Stage;
import flash.errors.Error;
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.events.MouseEvent;
import flash.net.URLRequest;

/**
 * The interaction of a playing movie: the stage's mouse events go to
 * KInteraction, and what it asks for goes to the player: links to the
 * browser, lines to the page, object mouse events to the runtime's
 * listeners (KObjectMouseEvent).
 */
class KMovieInteraction implements KInteractionHost {
	public var interaction(default, null):KInteraction;

	var m_stage:Stage;
	var m_dispatcher:EventDispatcher;

	public function new(scene:KScene, timeline:KTimeline, stage:Stage, dispatcher:EventDispatcher) {
		interaction = new KInteraction(scene, timeline, this);
		m_dispatcher = dispatcher;
		m_stage = stage;
		if (stage == null)
			return;
		stage.addEventListener(MouseEvent.MOUSE_MOVE, MouseMoved);
		stage.addEventListener(MouseEvent.MOUSE_DOWN, MousePressed);
		stage.addEventListener(MouseEvent.MOUSE_UP, MouseReleased);
		stage.addEventListener(MouseEvent.MOUSE_WHEEL, WheelTurned);
		stage.addEventListener(Event.MOUSE_LEAVE, MouseLeft);
	}

	function MouseMoved(e:MouseEvent):Void {
		interaction.MouseMove(e.stageX, e.stageY);
	}

	function MousePressed(e:MouseEvent):Void {
		interaction.MouseDown(e.stageX, e.stageY);
	}

	function MouseReleased(e:MouseEvent):Void {
		interaction.MouseUp(e.stageX, e.stageY);
	}

	function WheelTurned(e:MouseEvent):Void {
		interaction.Wheel(e.delta);
	}

	function MouseLeft(e:Event):Void {
		interaction.MouseLeave();
	}

	public function Navigate(url:String, target:String):Void {
		try {
			flash.Lib.getURL(new URLRequest(url), target);
		} catch (e:Error) {
			KPageReport.Send('link error: the player does not open the link: ${e.message}');
		}
	}

	public function Report(text:String):Void {
		KPageReport.Send(text);
	}

	public function DispatchObjectEvent(type:String, objectId:Float, x:Float, y:Float):Void {
		m_dispatcher.dispatchEvent(new KObjectMouseEvent(type, Std.int(objectId), x, y));
	}
}
