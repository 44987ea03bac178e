package com.quarnell.ombrisk3d.render;

import flash.display3D.Context3DBlendFactor;
import flash.display3D.Context3DTriangleFace;
import flash.display3D.textures.Texture;

/**
 * The fixed states of the passes (KPassState), each made once: the fills'
 * of every culling and blending, with and without each picture, and the
 * strips'. A cartoon fill's state carries the fill colour in its fragment
 * constants: it is made with each fill.
 */
class KPassStates {
	/** The editor's faces a fill culls: none, its back faces, its front faces. */
	public static inline var CULL_NONE = 0;
	public static inline var CULL_BACK = 1;
	public static inline var CULL_FRONT = 2;

	/** The view drops fragments of this alpha and less. */
	public static inline var ALPHA_THRESHOLD = 0.01;

	/**
	 * Stage3D names the faces the other way round from the editor's
	 * counter-clockwise front faces: its "front" is clockwise on the screen.
	 */
	static var CULLINGS(default, never) = [Context3DTriangleFace.NONE, Context3DTriangleFace.FRONT, Context3DTriangleFace.BACK];

	/** Sampled by the passes without a picture: the sampler always has a texture. */
	var m_blank:Texture;
	/** The fragment constants of the passes without a picture or cartoon fill. */
	var m_plainFragment:flash.Vector<Float>;
	/** The states of the fills without a picture, of the strips, and of each picture's fills, by Index. */
	var m_fills:Array<KPassState>;
	var m_strips:Array<KPassState>;
	var m_pictures = new Map<KStageTexture, Array<KPassState>>();

	public function new(blank:Texture) {
		m_blank = blank;
		m_plainFragment = FragmentConstants(null, null);
		m_fills = [for (i in 0...6) Make(i, null, m_plainFragment, 0)];
		m_strips = [for (adds in [false, true]) Make(Index(CULL_NONE, adds), null, m_plainFragment, KProgramKey.STRIPS)];
	}

	/** The state of a fill that culls `culling`, blends normally or `adds`, with `picture` or none. */
	public function Fill(culling:Int, adds:Bool, picture:KStageTexture):KPassState {
		if (picture == null)
			return m_fills[Index(culling, adds)];
		var states = m_pictures.get(picture);
		if (states == null) {
			var fragment = FragmentConstants(null, picture);
			states = [for (i in 0...6) Make(i, picture, fragment, 0)];
			m_pictures.set(picture, states);
		}
		return states[Index(culling, adds)];
	}

	/** The state of a cartoon fill of the fragment constants `fragment` (see CartoonFragment), with `picture` bound or none. */
	public function CartoonFill(culling:Int, adds:Bool, picture:KStageTexture, fragment:flash.Vector<Float>):KPassState {
		return Make(Index(culling, adds), picture, fragment, KProgramKey.CARTOON);
	}

	/** The state of the strips (lines, the cartoon outline, the points) of a surface that blends normally or `adds`. */
	public function Strips(adds:Bool):KPassState {
		return m_strips[adds ? 1 : 0];
	}

	/** The fragment constants of a cartoon fill of `colour` (r, g, b) in `levels` levels. */
	public static function CartoonFragment(colour:Array<Float>, levels:Float):flash.Vector<Float> {
		return FragmentConstants([colour[0], colour[1], colour[2], 0.0, levels], null);
	}

	static inline function Index(culling:Int, adds:Bool):Int {
		return (adds ? 3 : 0) + culling;
	}

	function Make(index:Int, picture:KStageTexture, fragment:flash.Vector<Float>, parts:Int):KPassState {
		var adds = index >= 3;
		var strips = (parts & KProgramKey.STRIPS) != 0;
		return new KPassState(adds ? Context3DBlendFactor.ONE : Context3DBlendFactor.ONE_MINUS_SOURCE_ALPHA, CULLINGS[index % 3],
			picture != null ? picture.texture : m_blank, fragment, strips ? KSurfaceBuffers.STRIP_OFFSETS : KSurfaceBuffers.FILL_OFFSETS,
			parts | (picture != null ? KProgramKey.TEXTURE : 0));
	}

	/**
	 * The fragment constants of a pass, register by register (see
	 * KShaderRegisters.FC_ALPHA ...): the alpha test's, the cartoon fill's
	 * (`cartoon` the fill colour and the levels, or null for a pass that is
	 * no cartoon fill), the picture's (or none), and which of them the pass
	 * takes.
	 */
	static function FragmentConstants(cartoon:Array<Float>, picture:KStageTexture):flash.Vector<Float> {
		var c = cartoon != null ? cartoon : [1.0, 1.0, 1.0, 1.0, 2.0];
		var levels = c[4];
		var v = [ALPHA_THRESHOLD, 0.0, 0.0, 1e-6, c[0], c[1], c[2], c[3], 64.0, levels, 255.0 / (levels - 1), 1.0 / 255.0, 0.0, 63.0, 255.0, 0.001];
		if (picture != null)
			v = v.concat([0.5 / picture.width, 0.5 / picture.height, picture.width / picture.textureWidth, picture.height / picture.textureHeight,
				0.5 / picture.textureWidth, 0.5 / picture.textureHeight, 1.0, 0.0]);
		else
			v = v.concat([0.0, 0.0, 1.0, 1.0, 0.5, 0.5, 0.0, 1.0]);
		v = v.concat(cartoon != null ? [1.0, 0.0, 0.0, 0.0] : [0.0, 1.0, 0.0, 0.0]);
		return flash.Vector.ofArray(v);
	}
}
