package com.quarnell.ombrisk3d;

import com.quarnell.ombrisk3d.texture.KTexture;
import flash.display.Bitmap;
import flash.display.Loader;
import flash.errors.Error;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.TimerEvent;
import flash.system.LoaderContext;
import flash.utils.Timer;

/**
 * Decodes the image of one texture with the player's image loader and
 * answers once: with null when the texture has its picture, or with why
 * not.
 *
 * The loader is not trusted to answer. Some players stop the script that
 * hands them bytes they cannot decode, past any catch, and never send an
 * event; so the bytes go to the loader from a timer event of their own,
 * where such a stop ends nothing else, and the owner calls Check on later
 * frames: a call that never came back, or a loader that sends nothing
 * within TIME_LIMIT, is answered as a failure. So is a picture of nothing
 * but transparent black pixels, which some players hand back for an image
 * whose data is damaged.
 *
 * Its listeners are methods, not closures over locals: the movie that
 * publishing prepares must carry no variables of method bodies.
 */
class KTextureDecoder {
	/** How long the loader may take over one image, in milliseconds. */
	public static inline var TIME_LIMIT = 10000;

	var m_texture:KTexture;
	var m_answer:KTexture->String->Void;
	var m_loader:Loader;
	var m_timer:Timer;
	/** The player's clock when the bytes were handed over (-1 before). */
	var m_startedAt = -1;
	/** Set while the loader takes the bytes: still set after that call, it never came back. */
	var m_calling = false;
	var m_answered = false;

	public function new(texture:KTexture, answer:KTexture->String->Void) {
		m_texture = texture;
		m_answer = answer;
	}

	public var answered(get, never):Bool;

	function get_answered():Bool {
		return m_answered;
	}

	/** Hands the bytes to the loader from a timer event of their own, as soon as the player gets to it. */
	public function Start():Void {
		m_timer = new Timer(1, 1);
		m_timer.addEventListener(TimerEvent.TIMER, Load);
		m_timer.start();
	}

	/**
	 * Called on the owner's later frames, never from inside the loader's
	 * call: answers a load that stopped inside the player or has run
	 * longer than TIME_LIMIT.
	 */
	public function Check(now:Int):Void {
		if (m_answered || m_startedAt < 0)
			return;
		if (m_calling)
			Answer("the player's image loader stopped on it");
		else if (now - m_startedAt > TIME_LIMIT)
			Answer('the player gave no picture within ${Std.int(TIME_LIMIT / 1000)} s');
	}

	function Load(e:TimerEvent):Void {
		StopTimer();
		if (m_answered)
			return;
		m_loader = new Loader();
		m_loader.contentLoaderInfo.addEventListener(Event.COMPLETE, Loaded);
		m_loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, Failed);
		m_startedAt = flash.Lib.getTimer();
		m_calling = true;
		try {
			// The bytes are an image: a movie among them must not run.
			var context = new LoaderContext();
			context.allowCodeImport = false;
			m_loader.loadBytes(m_texture.image.getData(), context);
		} catch (e:Error) {
			m_calling = false;
			Answer(e.message);
			return;
		}
		m_calling = false;
	}

	function StopTimer():Void {
		if (m_timer == null)
			return;
		m_timer.stop();
		m_timer.removeEventListener(TimerEvent.TIMER, Load);
		m_timer = null;
	}

	function Loaded(e:Event):Void {
		var bitmap = Std.downcast(m_loader.content, Bitmap);
		if (bitmap == null || bitmap.bitmapData == null) {
			Answer("it is no image");
			return;
		}
		var picture = bitmap.bitmapData;
		var error:String = null;
		try {
			// Not one pixel other than transparent black: what a player hands back for an image it could not read.
			if (picture.width < 1 || picture.height < 1 || picture.getColorBoundsRect(0xFFFFFFFF, 0, false).isEmpty())
				error = "the player's picture of it is empty";
		} catch (caught:Error) {
			error = "the player's picture of it is empty";
		}
		if (error != null) {
			Answer(error);
			return;
		}
		m_texture.bitmap = picture;
		Answer(null);
	}

	function Failed(e:IOErrorEvent):Void {
		Answer(e.text);
	}

	function Answer(error:String):Void {
		if (m_answered)
			return;
		m_answered = true;
		StopTimer();
		if (m_loader != null) {
			m_loader.contentLoaderInfo.removeEventListener(Event.COMPLETE, Loaded);
			m_loader.contentLoaderInfo.removeEventListener(IOErrorEvent.IO_ERROR, Failed);
		}
		m_answer(m_texture, error);
	}
}
