package com.quarnell.ombrisk3d.interaction;

/** What the interaction asks of the player: open links, tell the page, and hand mouse events on objects to the developer's code. */
interface KInteractionHost {
	/** Opens `url` in the browser window `target` ("_self", "_blank", "_parent", "_top"). */
	function Navigate(url:String, target:String):Void;

	/** A line for the page. */
	function Report(text:String):Void;

	/** A mouse event (KInteraction.EVENT_*) on the instance of `objectId` at the stage point (x, y). */
	function DispatchObjectEvent(type:String, objectId:Float, x:Float, y:Float):Void;
}
