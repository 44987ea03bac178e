package com.quarnell.ombrisk3d;

import com.quarnell.ombrisk3d.texture.KTexture;
import flash.display.Bitmap;
import flash.display.Loader;
import flash.errors.Error;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.system.LoaderContext;

/**
 * Decodes the image of one texture with the player's image loader and
 * answers once: with null when the texture has its picture, or with why
 * not.
 *
 * Its listeners are methods, not closures over locals: the movie that
 * publishing prepares must carry no variables of method bodies.
 */
class KTextureDecoder {
	var m_texture:KTexture;
	var m_answer:KTexture->String->Void;
	var m_loader:Loader;
	var m_answered = false;

	public function new(texture:KTexture, answer:KTexture->String->Void) {
		m_texture = texture;
		m_answer = answer;
	}

	public function Start():Void {
		m_loader = new Loader();
		m_loader.contentLoaderInfo.addEventListener(Event.COMPLETE, Loaded);
		m_loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, Failed);
		try {
			// The bytes are an image: a movie among them must not run.
			var context = new LoaderContext();
			context.allowCodeImport = false;
			m_loader.loadBytes(m_texture.image.getData(), context);
		} catch (e:Error) {
			Answer(e.message);
		}
	}

	function Loaded(e:Event):Void {
		var bitmap = Std.downcast(m_loader.content, Bitmap);
		if (bitmap == null || bitmap.bitmapData == null) {
			Answer("it is no image");
			return;
		}
		m_texture.bitmap = bitmap.bitmapData;
		Answer(null);
	}

	function Failed(e:IOErrorEvent):Void {
		Answer(e.text);
	}

	function Answer(error:String):Void {
		if (m_answered)
			return;
		m_answered = true;
		m_loader.contentLoaderInfo.removeEventListener(Event.COMPLETE, Loaded);
		m_loader.contentLoaderInfo.removeEventListener(IOErrorEvent.IO_ERROR, Failed);
		m_answer(m_texture, error);
	}
}
