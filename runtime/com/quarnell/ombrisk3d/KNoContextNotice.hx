package com.quarnell.ombrisk3d;

import flash.display.Sprite;
import flash.display.Stage;
import flash.events.Event;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;

/**
 * What the movie shows when the player gives it no 3D graphics: a short
 * text on a dark box in the middle of the stage, readable on any
 * background, kept in the middle when the stage changes its size.
 */
class KNoContextNotice extends Sprite {
	public static inline var TEXT = "This movie needs WebGL (3D graphics) in the browser.\n"
		+ "Turn on WebGL or hardware acceleration in the browser's settings, or use another browser.";
	/** The box's colour, its text's, and the space between the text and the box's edge, in pixels. */
	public static inline var BOX_COLOUR = 0x303030;
	public static inline var TEXT_COLOUR = 0xFFFFFF;
	public static inline var PADDING = 12;
	/** The widest the text runs before it wraps, and the room kept free at the stage's edges. */
	static inline var MAX_TEXT_WIDTH = 420;
	static inline var MARGIN = 8;

	var m_stage:Stage;
	var m_text:TextField;

	public function new(stage:Stage) {
		super();
		m_stage = stage;
		m_text = new TextField();
		m_text.selectable = false;
		m_text.multiline = true;
		m_text.wordWrap = true;
		m_text.autoSize = TextFieldAutoSize.CENTER;
		m_text.defaultTextFormat = new TextFormat("_sans", 14, TEXT_COLOUR, false, false, false, null, null, TextFormatAlign.CENTER);
		m_text.text = TEXT;
		addChild(m_text);
		Layout();
		stage.addEventListener(Event.RESIZE, StageResized);
	}

	function StageResized(e:Event):Void {
		Layout();
	}

	function Layout():Void {
		var stageWidth = m_stage.stageWidth;
		var stageHeight = m_stage.stageHeight;
		var room = stageWidth - 2 * (MARGIN + PADDING);
		m_text.width = Math.max(60, Math.min(MAX_TEXT_WIDTH, room));
		m_text.x = PADDING;
		m_text.y = PADDING;
		var boxWidth = m_text.width + 2 * PADDING;
		var boxHeight = m_text.height + 2 * PADDING;
		graphics.clear();
		graphics.beginFill(BOX_COLOUR, 1);
		graphics.drawRect(0, 0, boxWidth, boxHeight);
		graphics.endFill();
		x = Math.round(Math.max(0, (stageWidth - boxWidth) / 2));
		y = Math.round(Math.max(0, (stageHeight - boxHeight) / 2));
	}
}
