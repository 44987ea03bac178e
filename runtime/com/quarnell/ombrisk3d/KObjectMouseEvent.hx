package com.quarnell.ombrisk3d;

import com.quarnell.ombrisk3d.interaction.KInteraction;
import flash.events.Event;

/**
 * A mouse event on an object of the scene, sent by KOmbrisk3D when the
 * scene's "Enable mouse events in API" setting is on: the mouse came over
 * an instance (MOUSE_OVER) or left it (MOUSE_OUT), was pressed or released
 * on it (MOUSE_DOWN, MOUSE_UP), or clicked it (CLICK). `objectId` is the
 * instance's id as the scene carries it, the constant of the instance in
 * the ids class of the exported project.
 */
class KObjectMouseEvent extends Event {
	public static inline var CLICK = KInteraction.EVENT_CLICK;
	public static inline var MOUSE_DOWN = KInteraction.EVENT_DOWN;
	public static inline var MOUSE_UP = KInteraction.EVENT_UP;
	public static inline var MOUSE_OVER = KInteraction.EVENT_OVER;
	public static inline var MOUSE_OUT = KInteraction.EVENT_OUT;

	public var objectId(default, null):UInt;
	/** Where on the stage, in pixels. */
	public var stageX(default, null):Float;
	public var stageY(default, null):Float;

	public function new(type:String, objectId:UInt, stageX:Float, stageY:Float) {
		super(type);
		this.objectId = objectId;
		this.stageX = stageX;
		this.stageY = stageY;
	}

	override public function clone():Event {
		return new KObjectMouseEvent(type, objectId, stageX, stageY);
	}
}
