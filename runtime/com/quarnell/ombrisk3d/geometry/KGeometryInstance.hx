package com.quarnell.ombrisk3d.geometry;

import com.quarnell.ombrisk3d.material.KDrawEffects;

/**
 * A mesh placed in the scene (record 2, its pivot record 13), with what
 * clicks and the mouse over it do (records 38 to 46).
 */
class KGeometryInstance extends KTransformNode {
	/** Bit of the instance flags: mouse events test the bounding box only. */
	public static inline var FLAG_BOUNDING_BOX_EVENTS = 1;

	public var resourceId:Float = 0;
	/** The resource once the scene has resolved the id; null when the stream lacks it. */
	public var resource:KGeometryResource = null;
	public var flags:Int = 0;
	public var click:KClickEvent = null;
	public var mouseOver:KMouseOverEvent = null;
	/**
	 * The instance stands where it is at every frame: no track of it or of a
	 * group it is in has more than one key, and the mouse over it does not
	 * move, turn or scale it (set when the scene resolves its ids).
	 */
	public var fixed:Bool = false;
	/** What the mouse over the instance changes in its drawing, or null. */
	public var effects:KDrawEffects = null;

	/**
	 * The meshes the instance draws, set when the scene resolves its ids: its
	 * resource, or for a resource array each element's resource at the
	 * element's offset (elements whose resource the stream lacks draw
	 * nothing). KScene.SetFrame places them.
	 */
	public var parts:Array<KDrawPart> = [];

	public function new() {
		super();
	}

	/** Places the parts under the instance's whole transform; a part at no offset shares it. */
	public function PlaceParts():Void {
		for (p in parts) {
			var o = p.offset;
			p.matrix = o[0] == 0 && o[1] == 0 && o[2] == 0 ? world : world.Clone().Translate(o[0], o[1], o[2]);
		}
	}
}
